#pragma once

#include <QWidget>

struct SeparatorLineMetrics {
    int thickness = 1;
};

// A thin horizontal rule in the border colour, across the full width.
class SeparatorLine : public QWidget {
    Q_OBJECT

public:
    explicit SeparatorLine(QWidget *parent = nullptr);

    [[nodiscard]] static const SeparatorLineMetrics &metrics();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
