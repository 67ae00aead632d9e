# Thin wrapper: every target installs what is missing first.
BUILD ?= build
# The window opens on a scratch copy of the sample exam unless FOLDER names another folder.
FOLDER ?= $(BUILD)/window

# The sanitizer build lives in its own folder, beside the ordinary one.
SANITIZE_BUILD ?= build-sanitize

.PHONY: deps configure build test sanitize demo run bench deb clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja > $(BUILD).configure.log 2>&1 || (cat $(BUILD).configure.log; exit 1)

build: configure
	@cmake --build $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j2

# The tests under AddressSanitizer and UndefinedBehaviorSanitizer; the first report fails its test.
sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DQUILLMARK_SANITIZE=ON > $(SANITIZE_BUILD).configure.log 2>&1 || (cat $(SANITIZE_BUILD).configure.log; exit 1)
	@cmake --build $(SANITIZE_BUILD)
	@cd $(SANITIZE_BUILD) && ctest --output-on-failure -j2

demo: build
	@scripts/demo $(BUILD)

run: build
	@if [ "$(FOLDER)" = "$(BUILD)/window" ] && [ ! -d "$(FOLDER)" ]; then mkdir -p "$(FOLDER)" && cp examples/*.DA examples/*.Txt examples/*.xls "$(FOLDER)"/; fi
	@$(BUILD)/quillmark --folder "$(FOLDER)"

# The Debian package, $(BUILD)/quillmark_<version>_<arch>.deb; only the program is built for it.
deb: configure
	@cmake --build $(BUILD) --target deb

bench: build
	@for b in $(BUILD)/bench/*Bench; do echo "== $$b"; $$b; done

clean:
	@rm -rf $(BUILD) $(BUILD).configure.log $(SANITIZE_BUILD) $(SANITIZE_BUILD).configure.log
