#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class PaletteLabel;
class QTextLayout;
class QWidget;

// Lets the user select a label's text with the mouse and copy it: a drag
// selects, a double click selects the whole text, the copy key or "复制" in
// the context menu copies, and the select-all key selects all. The label
// keeps painting its text; the selection is drawn behind it. Labels set to
// leading alignment only (the selection is laid out that way).
class TextSelection : public QObject {
    Q_OBJECT

public:
    // Made by makeTextsSelectable(); owned by the label.
    explicit TextSelection(PaletteLabel *label);

    // The label's selection helper; none when it is not selectable.
    [[nodiscard]] static TextSelection *of(const QWidget *label);

    // The selected part of the shown text; the whole text when all of it is
    // selected, also where a single line is cut short.
    [[nodiscard]] QString selectedText() const;
    void selectAll();
    void clear();
    // Puts the selected text on the clipboard; nothing without a selection.
    void copy() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layOut(QTextLayout &layout) const;
    [[nodiscard]] int positionAt(const QPoint &point) const;
    void paintSelection();
    void showMenu(const QPoint &globalPos);

    QPointer<PaletteLabel> m_label;
    QString m_shownText;
    // The selection runs between these positions of the shown text.
    int m_anchor = 0;
    int m_position = 0;
};

// Makes every label under `root` (and `root` itself when it is one)
// selectable; labels that already are stay as they are.
void makeTextsSelectable(QWidget *root);
