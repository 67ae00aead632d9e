# Thin wrapper: every target installs what is missing first.
BUILD ?= build
# The window opens on a scratch copy of the sample exam unless FOLDER names another folder.
FOLDER ?= $(BUILD)/window

.PHONY: deps configure build test demo run bench clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja > $(BUILD).configure.log 2>&1 || (cat $(BUILD).configure.log; exit 1)

build: configure
	@cmake --build $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j2

demo: build
	@scripts/demo $(BUILD)

run: build
	@if [ "$(FOLDER)" = "$(BUILD)/window" ] && [ ! -d "$(FOLDER)" ]; then mkdir -p "$(FOLDER)" && cp examples/*.DA examples/*.Txt examples/*.xls "$(FOLDER)"/; fi
	@$(BUILD)/quillmark --folder "$(FOLDER)"

bench: build
	@for b in $(BUILD)/bench/*Bench; do echo "== $$b"; $$b; done

clean:
	@rm -rf $(BUILD) $(BUILD).configure.log
