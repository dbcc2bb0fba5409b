#pragma once

#include <QDialog>

class SheetPresentation;

// A sheet: a window-modal dialog on the page background, deleted when it
// closes. It has no title bar of its own: it sits centred on its window,
// which is dimmed while it shows (a sheet opened from a sheet stacks over
// that sheet). Open it with open(), never exec(): no nested event loops. While
// not dismissible (its work is running) neither Escape, reject() nor the
// window's close button closes it; accept() still does.
class SheetDialog : public QDialog {
    Q_OBJECT

public:
    explicit SheetDialog(QWidget *parent = nullptr);

    [[nodiscard]] bool isDismissible() const { return m_dismissible; }
    void setDismissible(bool dismissible) { m_dismissible = dismissible; }

    void reject() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // Fixes the sheet at `width` and as tall as its layout's content at that
    // width, wrapped texts included.
    void fitHeightToContent(int width);

private:
    bool m_dismissible = true;
    SheetPresentation *m_presentation;
};
