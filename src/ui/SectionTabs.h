#pragma once

#include "ui/SidebarRow.h"

#include <QList>
#include <QWidget>

class QHBoxLayout;

struct SectionTabsMetrics {
    int spacing = 8;
    int titlePixelSize = 13;
    int verticalPadding = 11;
    int minimumHorizontalPadding = 12;
};

// One tab of SectionTabs: its title centred across the width it is given.
class SectionTab : public SelectableRow {
    Q_OBJECT

public:
    explicit SectionTab(const QString &title, QWidget *parent = nullptr);

    QAccessible::Role accessibleRole() const override { return QAccessible::PageTab; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintLabel(QPainter &painter) override;

private:
    [[nodiscard]] QFont titleFont(bool selected) const;
};

// A row of equal tabs for choosing one of a few options. The caller owns the
// options and the selection; clicking a tab reports its index (clicking the
// selected tab changes nothing). Titles are shown as given.
class SectionTabs : public QWidget {
    Q_OBJECT

public:
    explicit SectionTabs(QWidget *parent = nullptr);
    SectionTabs(const QStringList &titles, int selected, QWidget *parent = nullptr);

    [[nodiscard]] static const SectionTabsMetrics &metrics();

    void setOptions(const QStringList &titles);
    [[nodiscard]] QStringList options() const;
    [[nodiscard]] int currentIndex() const { return m_current; }
    // Selects without emitting; -1 selects nothing.
    void setCurrentIndex(int index);
    [[nodiscard]] QList<SectionTab *> tabs() const { return m_tabs; }

signals:
    // A tab other than the selected one was clicked; the selection has moved.
    void currentIndexChanged(int index);

private:
    void tabClicked(int index);

    QHBoxLayout *m_layout;
    QList<SectionTab *> m_tabs;
    int m_current = -1;
};
