#pragma once

#include "ui/InteractiveSurface.h"

#include <QWidget>

class Animation;
class PaletteLabel;
class SymbolView;

struct CollapsibleSectionMetrics {
    int spacing = 12;
    int headerSpacing = 12;
    int minimumGap = 12;
    int titlePixelSize = 13;
    int chevronPixelSize = 11;
    int headerMinimumHeight = 28;
    qreal headerCornerRadius = 6;
};

// The header of a collapsible section: the title and a chevron in the accent
// colour over the full width; it reads "已展开" or "已收起" after its name.
class CollapsibleHeader : public InteractiveSurface {
    Q_OBJECT

public:
    CollapsibleHeader(const QString &title, bool expanded, QWidget *parent = nullptr);

    void setExpanded(bool expanded);
    [[nodiscard]] bool isExpanded() const { return m_expanded; }
    [[nodiscard]] SymbolView *chevron() const { return m_chevron; }
    [[nodiscard]] QString accessibleValue() const override;

private:
    bool m_expanded;
    SymbolView *m_chevron;
};

// A titled section that folds open and shut. The content is made once by
// the caller; the open state starts as given and is then the section's own.
class CollapsibleSection : public QWidget {
    Q_OBJECT

public:
    CollapsibleSection(const QString &title, bool expanded, QWidget *content,
                       QWidget *parent = nullptr);

    [[nodiscard]] static const CollapsibleSectionMetrics &metrics();

    [[nodiscard]] bool isExpanded() const { return m_header->isExpanded(); }
    void setExpanded(bool expanded);
    void toggle() { setExpanded(!isExpanded()); }
    [[nodiscard]] CollapsibleHeader *header() const { return m_header; }
    [[nodiscard]] QWidget *content() const { return m_content; }

signals:
    void expandedChanged(bool expanded);

private:
    void stepFade();

    CollapsibleHeader *m_header;
    QWidget *m_content;
    Animation *m_fade;
};
