#pragma once

#include <QWidget>

class QPlainTextEdit;

// A multi-line text field in the app's field look that grows with its text
// between a minimum and a maximum number of lines, then scrolls. Plain text
// only: pasted rich text arrives as its words.
class GrowingTextField : public QWidget {
    Q_OBJECT

public:
    GrowingTextField(int minimumLines, int maximumLines, QWidget *parent = nullptr);

    [[nodiscard]] QString text() const;
    void setText(const QString &text);
    void setPlaceholderText(const QString &text);
    [[nodiscard]] QPlainTextEdit *editor() const { return m_editor; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void textChanged(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refreshHeight();
    // Lines the text takes as laid out now.
    [[nodiscard]] int textLines() const;
    [[nodiscard]] int visibleLines() const;

    QPlainTextEdit *m_editor;
    int m_minimumLines;
    int m_maximumLines;
};
