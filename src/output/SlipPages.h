#pragma once

#include "paper/AnswerKeys.h"
#include "output/PreparedReport.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

// The result slips (成绩单): one slip per card, several on an A4 page, a dashed cut line between two
// slips. Each shows the card's exam number, name, class, total, class rank and rank, each group's
// subtotal, and a grid of its questions: the number, the answer as the reader gave it (shaded where
// marks were lost), the key and the marks gained; its title row says what the reader's codes mean.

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

// Cards `first` to `first + count - 1` in slip order into `*cards` (resized); false with `*error`.
using SlipCardRead =
    std::function<bool(qint64 first, qint64 count, std::vector<SlipCard> *cards, QString *error)>;

// The slips' pages, each laid out when it is asked for (PageAt) from its few cards, so that a district's
// slips need the memory of a page, not of every card. Every slip has the same size: the questions of the
// grid and the groups are the same for all cards.
class SlipPages : public DeferredPages {
public:
    // `title` heads each slip (the exam's name and "成绩单"); the grid has `questionCount` questions.
    SlipPages(const QString &title, const QStringList &groupNames, int questionCount, qint64 cardCount,
              SlipCardRead read);

    int slipsPerPage() const { return m_perPage; }

    // Puts the styles and one deferred page per page of slips into `document`, which lays them out
    // through this.
    static void plan(const std::shared_ptr<SlipPages> &pages, PreparedReport *document);

    bool build(qint64 index, PreparedPage *page, QString *error) const override;
    // Cut lines and the shading of lost marks.
    bool drawsShapes() const override { return true; }

private:
    struct Cell {
        int left;
        int width;
    };
    void layOut();
    void addSlip(const SlipCard &card, int slot, PreparedPage *page) const;
    const QString &codeText(char code) const;
    const QString &numberText(double value) const;
    QString legend(const SlipCard &card) const;

    QString m_title;
    QStringList m_groupNames;
    int m_questionCount;
    qint64 m_cardCount;
    SlipCardRead m_read;
    int m_titleStyle = 0, m_labelStyle = 0, m_valueStyle = 0, m_legendStyle = 0;

    int m_width = 0;      // of the page's content
    int m_slotHeight = 0; // one slip's share of the page
    int m_perPage = 1;
    std::vector<Cell> m_infoCells; // label, value, label, value …
    int m_legendWidth = 0;
    int m_groupNameWidth = 0, m_groupValueWidth = 0, m_groupsPerRow = 1, m_groupRows = 0;
    int m_gridLabelWidth = 0, m_questionWidth = 0, m_perRow = 1, m_blocks = 0;

    // Texts that repeat from slip to slip are shared by the items instead of made per item.
    mutable std::array<QString, 256> m_codeTexts;
    QStringList m_questionNumbers;
    mutable QHash<quint64, QString> m_numbers;
    mutable std::vector<SlipCard> m_cards; // the page's, reused
};
