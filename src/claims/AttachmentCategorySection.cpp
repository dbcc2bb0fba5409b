/*
 * Shows one category's attachments out of a shared list that it reads and writes only through its
 * binding, and hands upload, preview and drop to the caller's actions. refresh() filters the list
 * by category, updates the status line and upload button, and rebuilds the file rows only when the
 * filtered list changed. The highlight frame is a sibling widget under the same parent, moved
 * along by event() through placeFrame() and painted by paintFrame() from the section's targeted
 * and error state. Drag events set the targeted state; setError sets the error state.
 */
#include "claims/AttachmentCategorySection.h"

#include "ui/AppButton.h"
#include "ui/FormField.h"
#include "ui/PaletteLabel.h"
#include "ui/Shapes.h"
#include "ui/TextLink.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// One file's row on the page background.
class AttachmentRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Only the rounded background is painted here; the row's symbol, link and buttons are child
    // widgets drawn over it.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Shapes::continuousRoundedRect(
                             QRectF(rect()), AttachmentCategorySection::metrics().rowCornerRadius),
                         Palette::background());
    }
};

// The section's highlight frame, a sibling laid over the section's place
// and 8 points beyond it: it takes no room, so lighting it up or marking an
// error never moves anything. Clicks and drops pass through it.
class SectionFrame : public QWidget {
public:
    SectionFrame(const AttachmentCategorySection *section, QWidget *parent)
        : QWidget(parent)
        , m_section(section)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Kept out of the focus chain so that Tab never stops on a purely decorative layer.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The section is held by a guarded pointer, so a frame that outlives its section paints
        // nothing.
        if (!m_section)
            return;
        QPainter painter(this);
        m_section->paintFrame(painter, QRectF(rect()));
    }

private:
    QPointer<const AttachmentCategorySection> m_section;
};

// Only files on this machine can be dropped; anything else is never fetched.
bool holdsOnlyLocalFiles(const QMimeData *data)
{
    // Missing data, no URLs or an empty URL list all refuse the drag; one remote URL among local
    // files refuses the whole drag.
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return false;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            return false;
    }
    return true;
}

} // namespace

AttachmentCategorySection::AttachmentCategorySection(const QString &title, const QString &category,
                                                     bool required, Binding attachments,
                                                     Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_category(category)
    , m_required(required)
    , m_binding(std::move(attachments))
    , m_actions(std::move(actions))
{
    // The marks, status, upload button and rows layout must all exist before setRequired() and
    // refresh() run at the end, since both use them.
    const AttachmentCategorySectionMetrics &m = metrics();
    setAcceptDrops(true);
    setAccessibleName(title);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m.spacing);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(m.headerSpacing);
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(m.titleSpacing);
    titleRow->addWidget(new PaletteLabel(title, roleColor(PaletteRole::primaryText),
                                         uiFont(m.titlePixelSize, QFont::Medium),
                                         TextWrap::singleLine));
    // Both marks are built once, and setRequired() shows exactly one of them.
    m_requiredMark =
        new PaletteLabel(u"*"_s, systemRedColor(), uiFont(m.titlePixelSize), TextWrap::singleLine);
    m_requiredMark->setAccessibleName(u"必交"_s);
    m_optionalMark = new PaletteLabel(u"选填"_s, roleColor(PaletteRole::secondaryText),
                                      uiFont(textStyles().caption), TextWrap::singleLine);
    titleRow->addWidget(m_requiredMark);
    titleRow->addWidget(m_optionalMark, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    m_status = new PaletteLabel(QString(), roleColor(PaletteRole::secondaryText),
                                uiFont(textStyles().caption), TextWrap::singleLine);
    texts->addWidget(m_status);
    header->addLayout(texts, 1);
    m_upload = new AppButton(u"上传"_s);
    m_upload->setSymbol(u"arrow.up.doc"_s);
    // The action is checked on each click, so an empty upload action makes the button do nothing.
    connect(m_upload, &AppButton::clicked, this, [this] {
        if (m_actions.upload)
            m_actions.upload();
    });
    header->addWidget(m_upload, 0, Qt::AlignVCenter);
    column->addLayout(header);

    m_rows = new QVBoxLayout;
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(m.spacing);
    column->addLayout(m_rows);

    // Starts with no message; setError fills it.
    m_errorText = new FieldErrorText(std::nullopt, this);
    column->addWidget(m_errorText);

    setRequired(required);
    refresh();
}

AttachmentCategorySection::~AttachmentCategorySection()
{
    // The frame's parent is the section's parent, not the section, so it is not deleted with the
    // section unless deleted here; data() is null if it is already gone, and deleting null does
    // nothing.
    delete m_frame.data();
}

const AttachmentCategorySectionMetrics &AttachmentCategorySection::metrics()
{
    // Built on first use and then shared by every section and by the row and frame helpers.
    static const AttachmentCategorySectionMetrics m;
    return m;
}

void AttachmentCategorySection::setRequired(bool required)
{
    m_required = required;
    m_requiredMark->setVisible(required);
    m_optionalMark->setVisible(!required);
}

void AttachmentCategorySection::setError(std::optional<QString> error)
{
    // An unchanged error skips the repaint; the frame is updated because its red border depends on
    // m_error.
    if (m_error == error)
        return;
    m_error = std::move(error);
    m_errorText->setMessage(m_error);
    if (m_frame)
        m_frame->update();
}

QList<ClaimAttachment> AttachmentCategorySection::categoryAttachments() const
{
    QList<ClaimAttachment> mine;
    // Without a read function the section has no attachments.
    if (!m_binding.read)
        return mine;
    for (const ClaimAttachment &attachment : m_binding.read()) {
        if (attachment.category == m_category)
            mine.append(attachment);
    }
    return mine;
}

void AttachmentCategorySection::remove(const QUuid &attachmentID)
{
    // The whole list, every category included, is written back without each attachment with this
    // id; the section does not refresh itself here.
    if (!m_binding.read || !m_binding.write)
        return;
    QList<ClaimAttachment> all = m_binding.read();
    all.removeIf([&](const ClaimAttachment &a) { return a.id == attachmentID; });
    m_binding.write(std::move(all));
}

void AttachmentCategorySection::refresh()
{
    const QList<ClaimAttachment> mine = categoryAttachments();
    // Counts attachments of all categories; the button stays enabled up to and including
    // uploadLimit, so with a limit of 10 it is still enabled at 10 and disabled at 11.
    const qsizetype total = m_binding.read ? m_binding.read().size() : 0;
    m_status->setText(mine.isEmpty() ? u"尚未上传"_s
                                     : u"已上传 "_s + QString::number(mine.size()) + u" 个文件"_s);
    m_upload->setText(mine.isEmpty() ? u"上传"_s : u"继续上传"_s);
    // Every section has its upload button: each is heard with its section.
    m_upload->setAccessibleName(m_upload->text() + m_title);
    m_upload->setEnabled(total <= uploadLimit);
    // Status and button text update on every call, but rows are rebuilt only when the filtered
    // list differs from the one last shown.
    if (mine == m_shown)
        return;
    m_shown = mine;
    // Rows are deleted later rather than at once, so a row is not destroyed while one of its own
    // buttons' signals is still being delivered.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    for (const ClaimAttachment &attachment : mine)
        m_rows->addWidget(makeRow(attachment));
}

QWidget *AttachmentCategorySection::makeRow(const ClaimAttachment &attachment)
{
    const AttachmentCategorySectionMetrics &m = metrics();
    auto *row = new AttachmentRow(this);
    row->setAccessibleName(attachment.name);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(m.rowInset, m.rowInset, m.rowInset, m.rowInset);
    layout->setSpacing(m.rowSpacing);
    layout->addWidget(
        new SymbolView(u"doc"_s, roleColor(PaletteRole::secondaryText), m.symbolSize, row));
    auto *name = new TextLink(attachment.name, row);
    name->setFont(uiFont(m.rowPixelSize));
    layout->addWidget(name);
    layout->addStretch(1);
    auto *preview = new AppButton(u"预览"_s, row);
    preview->setAccessibleDescription(attachment.name);
    auto *remove = new AppButton(u"移除"_s, AppButtonStyle{AppButtonKind::danger, false}, row);
    remove->setAccessibleDescription(attachment.name);
    layout->addWidget(preview);
    layout->addWidget(remove);

    // The attachment is captured by value, so the link and the preview button both preview it as
    // it was when the row was built.
    const auto showPreview = [this, attachment] {
        if (m_actions.preview)
            m_actions.preview(attachment);
    };
    connect(name, &TextLink::clicked, this, showPreview);
    connect(preview, &AppButton::clicked, this, showPreview);
    // Only the id is captured: removal reads the current list at click time.
    const QUuid id = attachment.id;
    connect(remove, &AppButton::clicked, this, [this, id] { this->remove(id); });
    return row;
}

void AttachmentCategorySection::setTargeted(bool targeted)
{
    if (m_targeted == targeted)
        return;
    m_targeted = targeted;
    if (m_frame)
        m_frame->update();
}

bool AttachmentCategorySection::event(QEvent *event)
{
    // The base class handles the event first, so the new geometry or visibility is in place when
    // the frame follows it.
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        placeFrame();
        break;
    default:
        break;
    }
    return handled;
}

void AttachmentCategorySection::placeFrame()
{
    QWidget *parent = parentWidget();
    // After a reparent the old frame still sits under the old parent, so it is dropped and rebuilt
    // under the new one.
    if (m_frame && m_frame->parentWidget() != parent) {
        m_frame->deleteLater();
        m_frame = nullptr;
    }
    if (!parent)
        return;
    if (!m_frame)
        m_frame = new SectionFrame(this, parent);
    const int outset = metrics().frameOutset;
    // With an outset of 8, a section at (20, 30) sized 100×50 gets a frame at (12, 22) sized
    // 116×66.
    m_frame->setGeometry(geometry().adjusted(-outset, -outset, outset, outset));
    // Uses visibility relative to the parent, so the frame hides and shows with the section.
    m_frame->setVisible(isVisibleTo(parent));
    // Kept beneath the section so the section's contents draw over the frame's fill.
    m_frame->stackUnder(this);
}

void AttachmentCategorySection::paintFrame(QPainter &painter, const QRectF &area) const
{
    const AttachmentCategorySectionMetrics &m = metrics();
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen strokes centred on the path, so insetting by half its width keeps the whole border
    // inside the widget; a 2-point border is inset by 1.
    const qreal half = m.frameBorderWidth / 2;
    const QRectF frame = area.adjusted(half, half, -half, -half);
    const QPainterPath shape = Shapes::continuousRoundedRect(frame, m.frameCornerRadius);
    // Being targeted wins over an error: dashed accent border and tint; an error alone gives a
    // solid red border; neither draws no border at all.
    if (m_targeted)
        painter.fillPath(shape, Palette::tint(PaletteRole::accent, m.targetedFillOpacity));
    QPen pen;
    pen.setWidthF(m.frameBorderWidth);
    if (m_targeted) {
        pen.setColor(Palette::accent());
        // QPen dash lengths count in pen widths, so dividing by the width gives dashes and gaps of
        // `dash` points: a dash of 6 with a width of 2 becomes {3, 3}.
        pen.setDashPattern({m.dash / m.frameBorderWidth, m.dash / m.frameBorderWidth});
    } else if (m_error) {
        pen.setColor(Palette::systemRed());
    } else {
        return;
    }
    painter.setPen(pen);
    painter.drawPath(shape);
}

void AttachmentCategorySection::dragEnterEvent(QDragEnterEvent *event)
{
    // A refused drag never lights the frame up.
    if (!holdsOnlyLocalFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setTargeted(true);
}

void AttachmentCategorySection::dragMoveEvent(QDragMoveEvent *event)
{
    if (holdsOnlyLocalFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void AttachmentCategorySection::dragLeaveEvent(QDragLeaveEvent *event)
{
    setTargeted(false);
    QWidget::dragLeaveEvent(event);
}

void AttachmentCategorySection::dropEvent(QDropEvent *event)
{
    // The highlight is cleared before checking the data, so it goes out whether the drop is taken
    // or not.
    setTargeted(false);
    if (!holdsOnlyLocalFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The dropped local file URLs are passed on as they came; with no drop action the accepted
    // drop does nothing further.
    if (m_actions.drop)
        m_actions.drop(event->mimeData()->urls());
}
