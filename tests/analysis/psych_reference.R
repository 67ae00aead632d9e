# Reference values for PaperAnalysisReferenceTest: makes the test's exam with the same generator and
# prints psych::alpha's figures to paste into the test. Not run by the tests (CI has no R):
#   Rscript tests/analysis/psych_reference.R [matrix.csv]
# With a file name it also writes the item-score matrix there, to compare with the test's.
library(psych)

# Park-Miller "minimal standard" generator: every product stays below 2^53, so doubles are exact.
modulus <- 2147483647
state <- 20260112
draw <- function(n) {
    state <<- (state * 48271) %% modulus
    state %% n
}

cards <- 200
# Items 1-6 score 0/1, items 7-9 0/2, items 10-12 0/2/4 (multiple choice with partial credit).
full <- c(rep(1, 6), rep(2, 3), rep(4, 3))
difficulty <- c(120, 160, 200, 240, 280, 320, 150, 210, 270, 180, 220, 260)
x <- matrix(0, nrow = cards, ncol = length(full))
for (card in 1:cards) {
    ability <- draw(101) + draw(101) + draw(101) + draw(101)
    for (item in seq_along(full)) {
        chance <- min(970, max(30, 500 + 6 * (ability - difficulty[item])))
        u <- draw(1000)
        if (u < chance) {
            x[card, item] <- full[item]
        } else if (item > 9 && u < chance + (1000 - chance) %/% 2) {
            x[card, item] <- full[item] / 2
        }
    }
}

args <- commandArgs(trailingOnly = TRUE)
if (length(args) > 0) write.table(x, args[1], sep = ",", row.names = FALSE, col.names = FALSE)

a <- alpha(as.data.frame(x), check.keys = FALSE)
cat(sprintf("raw_alpha %.12f\n", a$total$raw_alpha))
cat(sprintf("r.drop %s\n", paste(sprintf("%.12f", a$item.stats$r.drop), collapse = ", ")))
cat(sprintf("alpha.drop %s\n", paste(sprintf("%.12f", a$alpha.drop$raw_alpha), collapse = ", ")))
