#pragma once

#include "ui/PaletteLabel.h"

#include <QLineEdit>
#include <QWidget>

struct PrefixedTextFieldMetrics {
    int spacing = 8;
};

// A text field with a fixed lead-in drawn before it on the same input
// surface ("@" before a username, "+852" before a phone number). The prefix
// is display only. The whole surface turns red while the FormField around it
// shows an error.
class PrefixedTextField : public QWidget {
    Q_OBJECT

public:
    PrefixedTextField(const QString &prefix, QWidget *parent = nullptr);

    [[nodiscard]] static const PrefixedTextFieldMetrics &metrics();

    [[nodiscard]] QLineEdit *lineEdit() const { return m_edit; }
    [[nodiscard]] PaletteLabel *prefixLabel() const { return m_prefix; }
    [[nodiscard]] QString text() const { return m_edit->text(); }
    void setText(const QString &text) { m_edit->setText(text); }
    [[nodiscard]] bool showsError() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PaletteLabel *m_prefix;
    QLineEdit *m_edit;
};
