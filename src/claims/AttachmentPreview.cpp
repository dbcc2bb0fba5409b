/*
 * Builds two previews of one attachment and the stacked content area they share.
 * AttachmentContentArea keeps a loading page for its whole life and recreates the PDF canvas, the
 * image canvas or the unavailable panel on each showContent. AttachmentPreview is a fixed-size
 * sheet: its constructor starts one asynchronous LoadedAttachment::load, and the result is then
 * shown, given the last zoom request, and used to enable the zoom buttons and export. Export runs
 * from startExport through a save dialog to exportTo and exportFinished, which reports a failure
 * in the panel or in an alert. AttachmentInlinePreview waits for its first show, numbers each load
 * so that only the newest one lands, and clips the content to a rounded shape under an outline and
 * an open button.
 */
#include "claims/AttachmentPreview.h"

#include "claims/ExportDocument.h"
#include "model/ClaimRules.h"
#include "ui/AppAlert.h"
#include "ui/AppButton.h"
#include "ui/ContentUnavailableView.h"
#include "ui/FileDialogs.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/PlainToolTip.h"
#include "ui/ProgressSpinner.h"
#include "ui/Shapes.h"
#include "ui/SheetActionBar.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfView>
#include <QPointer>
#include <QRegion>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
// Used each time the unavailable panel is built, by showContent and by setUnavailableDescription
// alike, so a rebuilt panel keeps the same title and symbol.
const QString unavailableTitle = QStringLiteral("无法预览此附件");
const QString unavailableSymbol = QStringLiteral("doc.questionmark");

// Shared by the background fill in paintEvent and the mask in resizeEvent, so the painted shape
// and the clip have the same corners.
QPainterPath inlinePreviewShape(const QRectF &box)
{
    return Shapes::continuousRoundedRect(box, AttachmentInlinePreview::metrics().cornerRadius);
}

// The inline preview's outline, laid over the document: the document is cut
// to the rounded shape, and the outline hides the cut's stepped edge.
class InlinePreviewOutline : public QWidget {
public:
    explicit InlinePreviewOutline(QWidget *parent)
        : QWidget(parent)
    {
        // The outline lies on top of the document, so mouse events must pass through it or the
        // canvas underneath could not be scrolled or clicked.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Palette::border(), 1));
        // Uses the same corner radius as the mask, so the 1-pixel line lands along the clipped
        // edge of the document.
        painter.drawPath(Shapes::innerStroke(QRectF(rect()),
                                             AttachmentInlinePreview::metrics().cornerRadius, 1));
    }
};
} // namespace

AttachmentContentArea::AttachmentContentArea(QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
{
    // The loading page is built once and never leaves the stack; isLoading compares the current
    // page against it.
    m_loading = new QWidget(this);
    auto *column = new QVBoxLayout(m_loading);
    column->addStretch();
    auto *spinner = new ProgressSpinner(ProgressSpinner::Size::regular, m_loading);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    auto *label =
        new PaletteLabel(QStringLiteral("正在打开附件…"), roleColor(PaletteRole::secondaryText),
                         uiFont(13), TextWrap::singleLine, m_loading);
    column->addWidget(label, 0, Qt::AlignHCenter);
    column->addStretch();
    m_loading->setAccessibleName(QStringLiteral("正在打开附件…"));
    m_stack->addWidget(m_loading);
}

// True after construction and after showContent(nullptr), because both leave the loading page
// current.
bool AttachmentContentArea::isLoading() const
{
    return m_stack->currentWidget() == m_loading;
}

void AttachmentContentArea::showContent(const LoadedAttachment *loaded)
{
    // Whatever was shown before leaves the stack and is deleted through deleteLater, which waits
    // for the event loop instead of destroying the widget in the middle of this call.
    for (QWidget *old : {static_cast<QWidget *>(m_pdf), static_cast<QWidget *>(m_image),
                         static_cast<QWidget *>(m_unavailable)}) {
        if (old) {
            m_stack->removeWidget(old);
            old->deleteLater();
        }
    }
    // Cleared at once, so apply and the accessors never reach a widget that is waiting to be
    // deleted.
    m_pdf = nullptr;
    m_image = nullptr;
    m_unavailable = nullptr;
    // Null means loading: the loading page shows again and no content page is left in the stack.
    if (!loaded) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    // A PDF wins over an image; the unavailable panel, with loaded->error as its description,
    // appears only when neither is present.
    if (loaded->pdf) {
        m_pdf = new PdfDocumentCanvas(loaded->pdf, this);
        // The fit is taken from m_fixedFit only when the canvas is created, so a canvas made
        // earlier keeps the fit it was built with.
        m_pdf->setFixedFit(m_fixedFit);
        // A document always fitted has nothing to scroll or zoom: no
        // keyboard stop of its own.
        if (m_fixedFit)
            m_pdf->view()->setFocusPolicy(Qt::NoFocus);
        m_stack->addWidget(m_pdf);
        m_stack->setCurrentWidget(m_pdf);
    } else if (!loaded->image.isNull()) {
        m_image = new ImageDocumentCanvas(loaded->image, this);
        m_image->setFixedFit(m_fixedFit);
        if (m_fixedFit)
            m_image->setFocusPolicy(Qt::NoFocus);
        m_stack->addWidget(m_image);
        m_stack->setCurrentWidget(m_image);
    } else {
        m_unavailable =
            new ContentUnavailableView(unavailableTitle, unavailableSymbol, loaded->error, this);
        m_stack->addWidget(m_unavailable);
        m_stack->setCurrentWidget(m_unavailable);
    }
}

// The panel exists only while no document is shown, so this changes nothing while a canvas is up.
// The panel is rebuilt rather than edited, and made current again.
void AttachmentContentArea::setUnavailableDescription(const QString &text)
{
    if (!m_unavailable)
        return;
    m_stack->removeWidget(m_unavailable);
    m_unavailable->deleteLater();
    m_unavailable = new ContentUnavailableView(unavailableTitle, unavailableSymbol, text, this);
    m_stack->addWidget(m_unavailable);
    m_stack->setCurrentWidget(m_unavailable);
}

// Only an existing canvas gets the request. While loading or unavailable it is dropped, which is
// why AttachmentPreview keeps m_zoom to apply it again later.
void AttachmentContentArea::apply(const PreviewZoomRequest &request)
{
    if (m_pdf)
        m_pdf->apply(request);
    if (m_image)
        m_image->apply(request);
}

// One shared instance holding the default metrics, built on the first call.
const AttachmentPreviewMetrics &AttachmentPreview::metrics()
{
    static const AttachmentPreviewMetrics m;
    return m;
}

// m_zoom starts as fit, so the first document is shown fitted unless a zoom button is pressed
// before loading ends.
AttachmentPreview::AttachmentPreview(ClaimAttachment attachment, QWidget *parent,
                                     std::shared_ptr<CloudAPI> client)
    : SheetDialog(parent)
    , m_attachment(std::move(attachment))
    , m_client(std::move(client))
    , m_zoom(PreviewZoomRequest::make(PreviewZoomAction::fit))
{
    const AttachmentPreviewMetrics &m = metrics();
    setWindowTitle(m_attachment.name);
    setAccessibleName(QStringLiteral("附件预览"));
    setFixedSize(m.sheetSize);
    // From top to bottom: header, divider, content area with stretch 1 taking whatever height the
    // fixed sheet has left, and the action bar.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(m.padding, m.padding, m.padding, m.padding);
    headerColumn->setSpacing(m.rowSpacing);
    auto *name =
        new PaletteLabel(m_attachment.name, roleColor(PaletteRole::primaryText),
                         uiFont(m.namePixelSize, QFont::Bold), TextWrap::singleLine, header);
    setPlainToolTip(name, m_attachment.name);
    headerColumn->addWidget(name);
    auto *details = new QHBoxLayout;
    details->setSpacing(m.itemSpacing);
    details->addWidget(new PaletteLabel(categoryTitle(m_attachment),
                                        roleColor(PaletteRole::secondaryText),
                                        uiFont(m.detailPixelSize), TextWrap::singleLine, header));
    // Stays hidden until refresh finds a loaded PDF.
    m_pageCount = new PaletteLabel(QString(), roleColor(PaletteRole::secondaryText),
                                   uiFont(m.detailPixelSize), TextWrap::singleLine, header);
    m_pageCount->hide();
    details->addWidget(m_pageCount);
    details->addStretch();
    m_zoomRow = new QWidget(header);
    auto *zoomButtons = new QHBoxLayout(m_zoomRow);
    zoomButtons->setContentsMargins(0, 0, 0, 0);
    zoomButtons->setSpacing(m.itemSpacing);
    // A button with a symbol shows only its icon and gets the title as a tool tip; a button
    // without one shows the title as text. Every button gets the title as its accessible name.
    // Example: "缩小" becomes the minus.magnifyingglass icon, "100%" a text button.
    auto addZoom = [&](const QString &title, const QString &symbol, PreviewZoomAction action) {
        auto *button = new AppButton(symbol.isEmpty() ? title : QString(), m_zoomRow);
        if (!symbol.isEmpty()) {
            button->setSymbol(symbol);
            button->setToolTip(title);
        }
        button->setAccessibleName(title);
        // The action is captured by value, so each button keeps its own zoom action after addZoom
        // returns.
        connect(button, &QAbstractButton::clicked, this, [this, action] { requestZoom(action); });
        zoomButtons->addWidget(button);
    };
    addZoom(QStringLiteral("缩小"), QStringLiteral("minus.magnifyingglass"),
            PreviewZoomAction::zoomOut);
    addZoom(QStringLiteral("放大"), QStringLiteral("plus.magnifyingglass"),
            PreviewZoomAction::zoomIn);
    addZoom(QStringLiteral("适合窗口"), QString(), PreviewZoomAction::fit);
    addZoom(QStringLiteral("100%"), QString(), PreviewZoomAction::actualSize);
    details->addWidget(m_zoomRow);
    headerColumn->addLayout(details);
    column->addWidget(header);
    column->addWidget(new Divider(this));

    m_area = new AttachmentContentArea(this);
    column->addWidget(m_area, 1);

    auto *bar = new SheetActionBar(this);
    bar->addStretch();
    m_export = new AppButton(QStringLiteral("导出原文件"), bar);
    m_export->setSymbol(QStringLiteral("square.and.arrow.up"));
    connect(m_export, &QAbstractButton::clicked, this, [this] { startExport(); });
    bar->addWidget(m_export);
    auto *close = new AppButton(QStringLiteral("关闭"), bar);
    close->setRole(ButtonRole::cancel);
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
    bar->addWidget(close);
    column->addWidget(bar);

    // Runs first on the default-constructed m_content, so the controls start out reflecting that
    // nothing has loaded yet.
    refresh();
    // The returned task is not awaited; the rest of loadContent runs once the load completes.
    loadContent();
}

AttachmentPreview *AttachmentPreview::present(const ClaimAttachment &attachment, QWidget *parent,
                                              std::shared_ptr<CloudAPI> client)
{
    // The sheet is parented to the parent's top-level window rather than to the parent itself; a
    // null parent gives a sheet with no parent. QDialog::open shows it window-modal and returns at
    // once.
    auto *sheet =
        new AttachmentPreview(attachment, parent ? parent->window() : nullptr, std::move(client));
    sheet->open();
    return sheet;
}

QCoro::Task<> AttachmentPreview::loadContent()
{
    // The sheet can be closed and deleted while the load is awaited; the QPointer then reads null
    // and nothing is touched. The client is copied so that the shared pointer lives across the
    // suspension.
    QPointer<AttachmentPreview> self(this);
    std::shared_ptr<CloudAPI> client = m_client;
    LoadedAttachment loaded = co_await LoadedAttachment::load(m_attachment, std::move(client));
    if (!self)
        co_return;
    m_content = std::move(loaded);
    // error() reports the load's error until an export failure replaces it.
    m_error = m_content.error;
    m_loaded = true;
    m_area->showContent(&m_content);
    // Applies the last zoom request again, so a zoom button pressed during loading still takes
    // effect.
    m_area->apply(m_zoom);
    refresh();
    emit loadFinished();
}

// Zoom needs a document, while export only needs bytes, which can be present even when nothing can
// be shown. The page text is set even while the label is hidden; a 3-page PDF reads "3 页".
void AttachmentPreview::refresh()
{
    const bool document = m_content.hasDocument();
    m_zoomRow->setEnabled(document);
    m_export->setEnabled(!m_content.data.isEmpty());
    const int pages = m_content.pageCount();
    m_pageCount->setVisible(m_content.pdf != nullptr);
    m_pageCount->setText(QString::number(pages) + QStringLiteral(" 页"));
}

// Stored as well as applied, so loadContent can apply it again once a canvas exists.
void AttachmentPreview::requestZoom(PreviewZoomAction action)
{
    m_zoom = PreviewZoomRequest::make(action);
    m_area->apply(m_zoom);
}

QFileDialog *AttachmentPreview::startExport()
{
    // Without bytes there is nothing to write: no dialog opens and the caller gets null.
    if (m_content.data.isEmpty())
        return nullptr;
    // The proposed name is used both to build the name filter and as the default file name in the
    // dialog.
    const QString proposed = safeExportFileName(m_attachment.name);
    QFileDialog *dialog = FileDialogs::saveFile(
        this, {QStringLiteral("导出原文件"), exportNameFilter(proposed), QString(), proposed},
        [this](const QString &path) { exportTo(path); });
    // Saved or cancelled, the keyboard carries on from the export button; a
    // click on it left the focus where it was.
    connect(dialog, &QDialog::finished, this, [this] {
        if (m_export->isVisible() && m_export->isEnabled())
            m_export->setFocus(Qt::OtherFocusReason);
    });
    return dialog;
}

// The result goes to exportFinished and is also returned to the caller.
bool AttachmentPreview::exportTo(const QString &path)
{
    const bool written = ExportDocument{m_content.data}.writeTo(path);
    exportFinished(written);
    return written;
}

// Success shows nothing. On failure m_error becomes exportFailedMessage, and it appears either as
// the reason in the unavailable panel or in an alert over a shown document.
void AttachmentPreview::exportFinished(bool success)
{
    if (success)
        return;
    m_error = exportFailedMessage;
    if (!m_content.hasDocument()) {
        // The panel says it instead of an alert.
        m_area->setUnavailableDescription(m_error);
        return;
    }
    // The button action holds a QPointer rather than this, so if it runs after the sheet is gone
    // it touches nothing.
    QPointer<AttachmentPreview> self(this);
    auto clear = [self] {
        if (self)
            self->m_error.clear();
    };
    AppAlert *alert =
        AppAlert::present(this, {QStringLiteral("无法导出附件"),
                                 m_error,
                                 {{QStringLiteral("确定"), ButtonRole::cancel, clear}}});
    // Any way of closing the alert empties the text.
    connect(alert, &QDialog::finished, this, [this] { m_error.clear(); });
}

// One shared instance holding the default metrics, built on the first call.
const AttachmentInlinePreviewMetrics &AttachmentInlinePreview::metrics()
{
    static const AttachmentInlinePreviewMetrics m;
    return m;
}

AttachmentInlinePreview::AttachmentInlinePreview(ClaimAttachment attachment,
                                                 std::function<void()> open, QWidget *parent,
                                                 std::shared_ptr<CloudAPI> client)
    : QWidget(parent)
    , m_attachment(std::move(attachment))
    , m_client(std::move(client))
    , m_openAction(std::move(open))
    , m_area(new AttachmentContentArea(this))
    , m_outline(new InlinePreviewOutline(this))
    , m_open(new AppButton(this))
{
    // The open button is created last and raised, so it sits above both the content area and the
    // outline.
    const AttachmentInlinePreviewMetrics &m = metrics();
    // Zooming is for the large preview: here the document always fits.
    m_area->setFixedFit(true);
    // Expands sideways; the height stays between 360 and 520 by default.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumHeight(m.minimumHeight);
    setMaximumHeight(m.maximumHeight);
    m_open->setSymbol(QStringLiteral("arrow.up.left.and.arrow.down.right"));
    m_open->setAccessibleName(QStringLiteral("放大查看"));
    m_open->setToolTip(QStringLiteral("在新窗口中缩放查看"));
    connect(m_open, &QAbstractButton::clicked, this, [this] {
        if (m_openAction)
            m_openAction();
    });
    m_open->raise();
}

void AttachmentInlinePreview::setAttachment(const ClaimAttachment &attachment)
{
    // The stored attachment is replaced in every case, so later loads use its new fields; a load
    // starts only when the id differs and the first show has already happened.
    const bool changed = attachment.id != m_attachment.id;
    m_attachment = attachment;
    if (changed && m_started)
        loadContent(++m_generation);
}

void AttachmentInlinePreview::reload()
{
    // Before the first show this does nothing, since showEvent will start the first load.
    if (m_started)
        loadContent(++m_generation);
}

void AttachmentInlinePreview::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Loading waits until the preview sits in its window, where the backend
    // client is found.
    if (!m_started) {
        m_started = true;
        loadContent(++m_generation);
    }
}

// Each call gets a higher generation, and after the await only a matching generation may store its
// result. Example: A loads as 1, setAttachment(B) starts 2; A ends, 1 differs from 2, so it is
// dropped; B ends and is shown.
QCoro::Task<> AttachmentInlinePreview::loadContent(quint64 generation)
{
    QPointer<AttachmentInlinePreview> self(this);
    // Emptying m_content makes isLoading true and brings back the loading page at once.
    m_content.reset();
    m_area->showContent(nullptr);
    std::shared_ptr<CloudAPI> client = m_client;
    LoadedAttachment loaded = co_await LoadedAttachment::load(m_attachment, std::move(client));
    // A newer attachment's load has taken over.
    if (!self || self->m_generation != generation)
        co_return;
    m_content = std::move(loaded);
    m_area->showContent(&*m_content);
    // Always fitted to the frame.
    m_area->apply(PreviewZoomRequest::make(PreviewZoomAction::fit));
    emit loadFinished();
}

QSize AttachmentInlinePreview::sizeHint() const
{
    // Asks for 520 pixels of width and the minimum height.
    return {520, metrics().minimumHeight};
}

void AttachmentInlinePreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the rounded shape is filled; the corners outside it stay unpainted.
    painter.fillPath(inlinePreviewShape(QRectF(rect())), Palette::background());
}

void AttachmentInlinePreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const AttachmentInlinePreviewMetrics &m = metrics();
    // The document is cut to the rounded shape: nothing of it shows past
    // the corners, whatever it paints (a page, a picture, a scroll bar).
    m_area->setGeometry(rect());
    // Rebuilt on every resize, because the rounded shape depends on the size.
    m_area->setMask(QRegion(inlinePreviewShape(QRectF(rect())).toFillPolygon().toPolygon()));
    m_outline->setGeometry(rect());
    // The outline goes above the content area and the button above the outline, so each resize
    // keeps that order.
    m_outline->raise();
    const QSize button = m_open->sizeHint();
    // The button sits in the top-right corner, buttonInset from the top and right edges. Example:
    // width 520, button 28 wide: x = 520 - 10 - 28 = 482, y = 10.
    m_open->setGeometry(width() - m.buttonInset - button.width(), m.buttonInset, button.width(),
                        button.height());
    m_open->raise();
}
