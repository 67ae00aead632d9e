#pragma once

#include "exam/AnswerKeys.h"
#include "output/PreparedReport.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// The result slips (成绩单): one slip per card, several on an A4 page, a dashed cut line between two
// slips. Each shows the card's exam number, name, class, total, class rank and rank, each group's
// subtotal, and a grid of its questions: the number, the answer, the key and the marks gained.

// One card's slip as plain values.
struct SlipCard {
    QString examNumber;
    QString name;
    QString className;
    double total = 0;
    qint64 classRank = 0;
    qint64 rank = 0;
    std::vector<double> groupScores; // one per group
    QByteArray answers;              // the card's answer codes (GBK bytes), one per question
    const PaperKey *key = nullptr;   // the key its marks come from; none: no key applies
    std::vector<double> marks;       // per question of the key
};

// Places slips on pages as they come, so that only the document holds their texts. Every slip of a
// document has the same size: the questions of the grid and the groups are the same for all cards.
class SlipPages {
public:
    // `title` heads each slip (the exam's name and "成绩单"); the grid has `questionCount` questions.
    SlipPages(PreparedReport *document, const QString &title, const QStringList &groupNames,
              int questionCount);

    int slipsPerPage() const { return m_perPage; }
    // The grid's questions per row, and its rows of four lines.
    int questionsPerRow() const { return m_perRow; }
    int gridBlocks() const { return m_blocks; }

    void add(const SlipCard &card);

private:
    struct Cell {
        int left;
        int width;
    };
    void layOut();
    void cell(int x, int y, int width, int height, const QString &text, int style);
    const QString &codeText(char code);
    const QString &numberText(double value);

    PreparedReport *m_document;
    QString m_title;
    QStringList m_groupNames;
    int m_questionCount;
    int m_titleStyle, m_labelStyle, m_valueStyle;

    int m_width = 0;      // of the page's content
    int m_slotHeight = 0; // one slip's share of the page
    int m_perPage = 1;
    int m_onPage = 0;
    std::vector<Cell> m_infoCells; // label, value, label, value …
    int m_groupNameWidth = 0, m_groupValueWidth = 0, m_groupsPerRow = 1, m_groupRows = 0;
    int m_gridLabelWidth = 0, m_questionWidth = 0, m_perRow = 1, m_blocks = 0;

    // Texts that repeat from slip to slip are shared by the items instead of stored per item.
    std::array<QString, 256> m_codeTexts;
    QStringList m_questionNumbers;
    QHash<quint64, QString> m_numbers;
    QString m_lastClass;
};
