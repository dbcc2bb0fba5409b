#pragma once

#include "model/ClaimAttachment.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class AppButton;
class FieldErrorText;
class PaletteLabel;
class QPainter;
class QVBoxLayout;

struct AttachmentCategorySectionMetrics {
    int spacing = 12;
    int headerSpacing = 5;
    int titleSpacing = 4;
    int rowSpacing = 12;
    int rowInset = 12;
    qreal rowCornerRadius = 8;
    int frameOutset = 8;
    qreal frameCornerRadius = 10;
    qreal frameBorderWidth = 1.5;
    qreal dash = 5;
    qreal targetedFillOpacity = 0.06;
    int titlePixelSize = 13;
    int rowPixelSize = 13;
    int symbolSize = 14;
};

// The files of one attachment category in a claim: a heading with whether
// the category is required and how many files it holds, an upload button,
// one row per file with "预览" and "移除", and the category's error line.
// It owns no files: it reads and writes the claim's whole list through the
// binding it is given and hands uploads, drops and previews back.
class AttachmentCategorySection : public QWidget {
    Q_OBJECT

public:
    struct Binding {
        std::function<QList<ClaimAttachment>()> read;
        std::function<void(QList<ClaimAttachment>)> write;
    };
    struct Actions {
        std::function<void(const ClaimAttachment &)> preview;
        std::function<void()> upload;
        std::function<void(const QList<QUrl> &)> drop;
    };

    AttachmentCategorySection(const QString &title, const QString &category, bool required,
                              Binding attachments, Actions actions, QWidget *parent = nullptr);
    ~AttachmentCategorySection() override;

    [[nodiscard]] static const AttachmentCategorySectionMetrics &metrics();
    // The upload button stays enabled while the claim holds at most this many files.
    static constexpr int uploadLimit = 4;

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString category() const { return m_category; }
    [[nodiscard]] bool isRequired() const { return m_required; }
    void setRequired(bool required);
    [[nodiscard]] std::optional<QString> error() const { return m_error; }
    void setError(std::optional<QString> error);
    [[nodiscard]] bool isTargeted() const { return m_targeted; }

    // The files of this category, in list order.
    [[nodiscard]] QList<ClaimAttachment> categoryAttachments() const;
    // Removes every file with this id from the bound list.
    void remove(const QUuid &attachmentID);
    // Rebuilds the rows and counts from the bound list.
    void refresh();

    [[nodiscard]] PaletteLabel *statusLabel() const { return m_status; }
    [[nodiscard]] AppButton *uploadButton() const { return m_upload; }
    [[nodiscard]] FieldErrorText *errorText() const { return m_errorText; }
    // The highlight frame, drawn 8 points beyond the section by a sibling so
    // that it takes no room in the layout; present once the section has a
    // parent.
    [[nodiscard]] QWidget *highlightFrame() const { return m_frame; }
    // Paints the frame (fill and border) into `frame`, the section's
    // rectangle grown by the outset.
    void paintFrame(QPainter &painter, const QRectF &frame) const;

protected:
    bool event(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setTargeted(bool targeted);
    [[nodiscard]] QWidget *makeRow(const ClaimAttachment &attachment);
    // Puts the frame around the section again (after a move, resize, a new
    // parent or a change of visibility).
    void placeFrame();

    QString m_title;
    QString m_category;
    bool m_required;
    std::optional<QString> m_error;
    bool m_targeted = false;
    QPointer<QWidget> m_frame;
    Binding m_binding;
    Actions m_actions;

    PaletteLabel *m_requiredMark;
    PaletteLabel *m_optionalMark;
    PaletteLabel *m_status;
    AppButton *m_upload;
    QVBoxLayout *m_rows;
    FieldErrorText *m_errorText;
    // What the rows show now, so that an unchanged list keeps its widgets.
    QList<ClaimAttachment> m_shown;
};
