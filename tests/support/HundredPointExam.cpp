/*
 * Builds a key and matching cards for an exam whose total can be chosen in steps of 5.
 */
#include "HundredPointExam.h"

namespace {

// Must stay the same as the answers in HundredPointKey, or the cards no longer earn the total
// asked for.
const QByteArray kAnswers = "ABCDABCDABCDABCDABCD";

} // namespace

QByteArray HundredPointKey() {
    return "--------------ABCDABCDABCDABCDABCD\r\n"
           "--------------SSSSSSSSSSSSSSSSSSSS\r\n"
           "0,0,0,0,0,0,0,0,0,0,0,0,0,0,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5\r\n"
           "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n"
           "--------------ABCDABCDABCDABCDABCD\r\n"
           "--------------SSSSSSSSSSSSSSSSSSSS\r\n"
           "0,0,0,0,0,0,0,0,0,0,0,0,0,0,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5\r\n"
           "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n"
           "--------------\r\n--------------\r\n--------------\r\n--------------\r\n"
           "--------------\r\n";
}

// The total must lie between 0 and 100. For 85 the card has 17 right answers and 3 dots; 87 gives
// the same card, since the division drops the remainder.
QByteArray HundredPointCard(const char *number, int total) {
    return "A" + QByteArray(number) + "----" + kAnswers.left(total / 5) + QByteArray(20 - total / 5, '.') +
           "\r\n";
}
