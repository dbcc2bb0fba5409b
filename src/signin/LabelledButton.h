#pragma once

#include "ui/AppButton.h"
#include "ui/PaletteLabel.h"

class ProgressSpinner;

struct LabelledButtonMetrics {
    int spacing = 6;
    int symbolExtent = 14;
};

// An AppButton whose label is composed of its own pieces: an optional
// progress indicator or symbol before the text, in a colour of the caller's
// choosing (the kind's own text colour when none is given). Assistive
// technology hears the text.
class LabelledButton : public AppButton {
    Q_OBJECT

public:
    LabelledButton(const QString &text, AppButtonStyle style, QWidget *parent = nullptr);

    [[nodiscard]] static const LabelledButtonMetrics &metrics();

    [[nodiscard]] QString title() const { return m_text->text(); }
    void setTitle(const QString &title);
    // Empty for none; hidden while the progress indicator shows.
    void setLeadingSymbol(const QString &symbol);
    void setShowsProgress(bool shows);
    [[nodiscard]] bool showsProgress() const;
    // Nothing: the kind's text colour.
    void setInkRole(std::optional<PaletteRole> role);
    [[nodiscard]] QColor ink() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();
    void centre();

    std::optional<PaletteRole> m_inkRole;
    QWidget *m_content;
    ProgressSpinner *m_progress;
    SymbolView *m_symbol;
    PaletteLabel *m_text;
};
