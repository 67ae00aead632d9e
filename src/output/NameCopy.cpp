/*
 * Copies the roster names and turns the match counts into a warning, which leaves the result true,
 * when both roster and cards exist but no card found a name.
 */
#include "output/NameCopy.h"

#include "store/RosterTable.h"

bool CopyNamesBeforeOutput(ProgramDatabase &database, QString *warning, QString *error) {
    NameMatch match;
    if (!CopyRosterNames(database, &match, error))
        return false;
    if (match.rosterRows > 0 && match.cards > 0 && match.named == 0) {
        *warning =
            QStringLiteral("姓名库中没有一个考号与成绩表中的考号相同：%1 张答题卡中有 %2 张找到了姓名。"
                           "请检查考号提取设置（左取/右取和位数）是否与姓名库中的考号一致，"
                           "改正后重新统计。")
                .arg(match.cards)
                .arg(match.named);
    }
    return true;
}
