#pragma once

#include <QWidget>

// A thin gradient line dividing parts of the window; the highlight sits at the upper left or the
// lower right.
class GradientSeparator : public QWidget {
public:
    enum class Highlight { UpperLeft, LowerRight };

    GradientSeparator(Highlight highlight, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Highlight m_highlight;
};
