#pragma once

#include "ui/PaletteLabel.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <optional>

class Animation;
class QGridLayout;

// The framed surface every text field, picker and menu wears.
struct InputFieldMetrics {
    int paddingX = 11;
    int paddingY = 10;
    int minimumHeight = 40;
    qreal cornerRadius = 8;
    qreal borderWidth = 1;
    qreal errorBorderWidth = 1.5;
    int fontPixelSize = 14;
    // The plain line edit keeps this much margin of its own around the text.
    int lineEditInnerMarginX = 2;
    int lineEditInnerMarginY = 1;
    qreal selectionOpacity = 0.3;
    // A disabled field (a form that is busy) fades like a disabled button.
    qreal disabledOpacity = 0.4;
};

namespace InputFieldSurface {
[[nodiscard]] const InputFieldMetrics &metrics();

// Whether the form field block holding `widget` is in error. FormField
// sets it on its content; everything outside such a block reads false.
[[nodiscard]] bool fieldHasError(const QWidget *widget);
// Marks the block holding input surfaces as in error, for a control that
// lays out its own label and error text instead of using a FormField.
void setFieldHasError(QWidget *block, bool hasError);

// Fills and frames `rect`: the page background when inactive, else the
// surface; a red 1.5-point border when in error, else the 1-point border.
void paint(QPainter &painter, const QRectF &rect, bool inactive, bool hasError);
} // namespace InputFieldSurface

// The text field look of the whole app: no platform bezel, the framed input
// surface, 14-point text in primary text (secondary when inactive). Its frame
// turns red while the FormField around it shows an error.
class UniformTextField : public QLineEdit {
    Q_OBJECT

public:
    explicit UniformTextField(QWidget *parent = nullptr);

    [[nodiscard]] bool isInactive() const { return m_inactive; }
    void setInactive(bool inactive);
    [[nodiscard]] bool showsError() const { return InputFieldSurface::fieldHasError(this); }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshColors();

    bool m_inactive = false;
};

struct FieldLabelMetrics {
    int spacing = 4;
    int fontPixelSize = 13;
};

// The label row of a field: the title, and a red "*" read out as "必填"
// when the field is required.
class FieldLabel : public QWidget {
    Q_OBJECT

public:
    FieldLabel(const QString &title, bool required, QWidget *parent = nullptr);

    [[nodiscard]] static const FieldLabelMetrics &metrics();

    [[nodiscard]] QString title() const { return m_title->text(); }
    void setTitle(const QString &title) { m_title->setText(title); }
    [[nodiscard]] bool isRequired() const;
    void setRequired(bool required);

private:
    PaletteLabel *m_title;
    PaletteLabel *m_mark;
};

struct FieldErrorTextMetrics {
    int fontPixelSize = 12;
    int spacing = 4;
};

// The red error line under a field; nothing at all without a message. An
// empty message still shows (the symbol without words).
class FieldErrorText : public QWidget {
    Q_OBJECT

public:
    explicit FieldErrorText(std::optional<QString> message = std::nullopt,
                            QWidget *parent = nullptr);

    [[nodiscard]] static const FieldErrorTextMetrics &metrics();

    [[nodiscard]] std::optional<QString> message() const { return m_message; }
    void setMessage(std::optional<QString> message);
    [[nodiscard]] SymbolLabel *line() const { return m_line; }

private:
    std::optional<QString> m_message;
    SymbolLabel *m_line;
    Animation *m_fade;
};

struct FormFieldMetrics {
    int spacing = 8;
    int notePixelSize = 12;
};

// A labelled field block: label row (with an optional accessory over its
// trailing end), the field, the error line, then an optional note. The
// screen validates and passes its message in; the block shows it and turns
// the field's frame red.
class FormField : public QWidget {
    Q_OBJECT

public:
    FormField(const QString &title, QWidget *content, QWidget *parent = nullptr);

    [[nodiscard]] static const FormFieldMetrics &metrics();

    [[nodiscard]] QWidget *content() const { return m_content; }
    [[nodiscard]] FieldLabel *label() const { return m_label; }
    [[nodiscard]] FieldErrorText *errorText() const { return m_error; }
    [[nodiscard]] PaletteLabel *noteLabel() const { return m_note; }

    [[nodiscard]] QString title() const { return m_label->title(); }
    void setTitle(const QString &title) { m_label->setTitle(title); }
    [[nodiscard]] bool isRequired() const { return m_label->isRequired(); }
    void setRequired(bool required) { m_label->setRequired(required); }
    [[nodiscard]] std::optional<QString> error() const { return m_error->message(); }
    // Present, even empty, means in error.
    void setError(std::optional<QString> error);
    void setNote(std::optional<QString> note);
    // Laid over the trailing end of the label row; null removes it.
    void setAccessory(QWidget *accessory);

private:
    QWidget *m_content;
    QGridLayout *m_labelRow;
    FieldLabel *m_label;
    FieldErrorText *m_error;
    PaletteLabel *m_note;
    QPointer<QWidget> m_accessory;
};

struct InactiveFieldMetrics {
    int fontPixelSize = 13;
};

// A framed read-only value in the place of a field.
class InactiveField : public QWidget {
    Q_OBJECT

public:
    explicit InactiveField(const QString &text, QWidget *parent = nullptr);

    [[nodiscard]] static const InactiveFieldMetrics &metrics();

    [[nodiscard]] QString text() const { return m_label->text(); }
    void setText(const QString &text) { m_label->setText(text); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PaletteLabel *m_label;
};
