/*
 * Builds the sheet shown for an account awaiting deletion: a header with a warning badge, the
 * title and the request line, the deletion sentence, a box listing what undoing gives back, and
 * two buttons. Button clicks become keepRequested or restoreRequested signals, and Escape emits
 * keepRequested as well. The static helpers daysLeft, deletionSentence and requestLine build the
 * texts. DeletionSentence rebuilds its rich text at every layout query and paint so the day count
 * stays current, and uses the plain sentence from deletionSentence as its accessible name.
 */
#include "signin/RestoreAccountSheet.h"

#include "model/Formatters.h"
#include "ui/AppButton.h"
#include "ui/PaletteLabel.h"
#include "ui/Shapes.h"
#include "ui/Symbol.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

namespace {
// These three pieces are shared by DeletionSentence and deletionSentence, so the bold drawn
// sentence and the plain text read the same.
const QString sentenceLead = QStringLiteral("将于 ");
const QString sentenceDue = QStringLiteral(" 后永久删除");
const QString sentenceEnd = QStringLiteral("，删除后无法恢复。");

// Zero days yields an empty string, so the sentence then goes straight from the due time to its
// end.
QString daysBracket(int days)
{
    return days >= 1 ? QStringLiteral("（还剩 ") + QString::number(days) + QStringLiteral(" 天）")
                     : QString();
}

QString dueText(double deletionDue)
{
    return formatDateTime(Date::fromSecondsSince1970(deletionDue));
}

// The deletion sentence with its time in bold, wrapping onto as many lines as
// it needs, in the primary text colour of the moment it paints.
class DeletionSentence : public QWidget {
public:
    DeletionSentence(double deletionDue, QWidget *parent)
        : QWidget(parent)
        , m_due(deletionDue)
    {
        const RestoreAccountSheetMetrics &m = RestoreAccountSheet::metrics();
        m_document.setDefaultFont(uiFont(m.sentencePixelSize));
        m_document.setDocumentMargin(0);
        // Height-for-width makes the layout ask heightForWidth, so the wrapped sentence gets as
        // many lines as the width needs.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        QSizePolicy policy = sizePolicy();
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // Set once here; the accessible name keeps the day count of the moment the sheet was
        // built.
        setAccessibleName(RestoreAccountSheet::deletionSentence(m_due));
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // The document is rebuilt at the asked width, and its height is rounded up so the last
        // line is never clipped.
        build(width);
        return int(std::ceil(m_document.size().height()));
    }
    QSize sizeHint() const override
    {
        // The natural size is the sheet's content width with the height that width needs.
        const int width = RestoreAccountSheet::metrics().contentWidth;
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override { return {0, heightForWidth(width())}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        build(width());
        QPainter painter(this);
        QAbstractTextDocumentLayout::PaintContext context;
        // The text colour is read at each paint, so the sentence follows palette changes.
        context.palette.setColor(QPalette::Text, Palette::primaryText());
        m_document.documentLayout()->draw(&painter, context);
    }

private:
    // The days left are counted again at every drawing.
    void build(int width) const
    {
        const RestoreAccountSheetMetrics &m = RestoreAccountSheet::metrics();
        // Clearing and rebuilding each time recounts the days left and lets the text rewrap at the
        // current width.
        m_document.clear();
        QTextCursor cursor(&m_document);
        QTextBlockFormat block;
        // LineDistanceHeight adds the metric as extra space between lines rather than setting a
        // fixed line height.
        block.setLineHeight(m.sentenceExtraLineSpacing, QTextBlockFormat::LineDistanceHeight);
        cursor.setBlockFormat(block);
        QTextCharFormat plain;
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        cursor.insertText(sentenceLead, plain);
        cursor.insertText(dueText(m_due), bold);
        cursor.insertText(
            sentenceDue + daysBracket(RestoreAccountSheet::daysLeft(m_due)) + sentenceEnd, plain);
        // The width is set last, and the layout wraps the text to it.
        m_document.setTextWidth(width);
    }

    double m_due;
    mutable QTextDocument m_document;
};

// A rounded ground of one colour at an opacity behind its children.
class TintedGround : public QWidget {
public:
    // The colour source is called at each paint, so the tint follows the palette of that moment.
    TintedGround(ColorSource color, qreal opacity, qreal radius, QWidget *parent)
        : QWidget(parent)
        , m_color(std::move(color))
        , m_opacity(opacity)
        , m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Shapes::continuousRoundedRect(QRectF(rect()), m_radius),
                         Palette::withOpacity(m_color(), m_opacity));
    }

private:
    ColorSource m_color;
    qreal m_opacity;
    qreal m_radius;
};
} // namespace

RestoreAccountSheet::RestoreAccountSheet(const DeletionPending &pending, const QString &username,
                                         QWidget *parent)
    : SheetDialog(parent)
    , m_pending(pending)
{
    const RestoreAccountSheetMetrics &m = metrics();
    setWindowTitle(QStringLiteral("账户正在注销中"));
    setAccessibleName(QStringLiteral("账户正在注销中"));

    // Header: the warning badge beside the title and the request line.
    const ColorSource orange = [] {
        return Palette::systemOrange();
    };
    auto *badge = new TintedGround(orange, m.badgeFillOpacity, m.badgeCornerRadius, this);
    badge->setFixedSize(m.badgeSize, m.badgeSize);
    auto *badgeSymbol = new SymbolView(QStringLiteral("exclamationmark.triangle"), orange,
                                       m.badgeSymbolSize, badge);
    // The symbol is centred in a box the size of the badge.
    badgeSymbol->setBoxSize(QSize(m.badgeSize, m.badgeSize));
    auto *title =
        new PaletteLabel(QStringLiteral("账户正在注销中"), roleColor(PaletteRole::primaryText),
                         uiFont(m.titlePixelSize, QFont::DemiBold), TextWrap::wrap, this);
    auto *request = new PaletteLabel(requestLine(username, pending.requestedAt),
                                     roleColor(PaletteRole::secondaryText),
                                     uiFont(textStyles().caption), TextWrap::wrap, this);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(m.titleSpacing);
    titles->addWidget(title);
    titles->addWidget(request);
    auto *header = new QHBoxLayout;
    header->setSpacing(m.headerSpacing);
    header->addWidget(badge, 0, Qt::AlignVCenter);
    header->addLayout(titles, 1);

    m_sentence = new DeletionSentence(pending.deletionDue, this);

    // What the undo gives back.
    auto *box =
        new TintedGround(roleColor(PaletteRole::accent), m.boxFillOpacity, m.boxCornerRadius, this);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(m.boxPaddingX, m.boxPaddingY, m.boxPaddingX, m.boxPaddingY);
    boxLayout->setSpacing(m.boxSpacing);
    boxLayout->addWidget(
        new PaletteLabel(QStringLiteral("撤销注销后："), roleColor(PaletteRole::primaryText),
                         uiFont(m.boxPixelSize, QFont::Medium), TextWrap::wrap, box));
    for (const QString &text : {QStringLiteral("账户恢复正常，可以继续登录使用"),
                                QStringLiteral("报销单、到账记录和所在团队都保留"),
                                QStringLiteral("注销时移出的预算、成员组和管理员身份会自动恢复")}) {
        auto *row = new QHBoxLayout;
        row->setSpacing(m.checkSpacing);
        auto *check = new SymbolView(QStringLiteral("checkmark"), roleColor(PaletteRole::accent),
                                     m.checkSize, box);
        row->addWidget(check, 0, Qt::AlignVCenter);
        row->addWidget(new PaletteLabel(text, roleColor(PaletteRole::secondaryText),
                                        uiFont(m.boxPixelSize), TextWrap::wrap, box),
                       1, Qt::AlignVCenter);
        boxLayout->addLayout(row);
    }

    m_keep = new AppButton(QStringLiteral("保持注销"), {AppButtonKind::secondary, false}, this);
    m_restore =
        new AppButton(QStringLiteral("撤销注销并登录"), {AppButtonKind::primary, false}, this);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(m.buttonSpacing);
    buttons->addStretch(1);
    buttons->addWidget(m_keep);
    buttons->addWidget(m_restore);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(m.margin, m.margin, m.margin, m.margin);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addSpacing(m.sentenceTop);
    layout->addWidget(m_sentence);
    layout->addSpacing(m.boxTop);
    layout->addWidget(box);
    layout->addSpacing(m.buttonsTop);
    layout->addLayout(buttons);
    // SetFixedSize sizes the sheet to its content's height, and the next line fixes the width at
    // the content plus both margins.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setFixedWidth(m.contentWidth + 2 * m.margin);

    connect(m_keep, &QAbstractButton::clicked, this, &RestoreAccountSheet::keepRequested);
    connect(m_restore, &QAbstractButton::clicked, this, &RestoreAccountSheet::restoreRequested);
    // Return undoes the deletion and Escape keeps it, wherever the focus is,
    // on 保持注销 too (Space presses that); the sheet opens on the undo.
    setDefaultButton(this, m_restore, DefaultReach::everywhere);
    // Escape maps to keeping the deletion, the same as the 保持注销 button.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &RestoreAccountSheet::keepRequested);
}

const RestoreAccountSheetMetrics &RestoreAccountSheet::metrics()
{
    static const RestoreAccountSheetMetrics m;
    return m;
}

int RestoreAccountSheet::daysLeft(double deletionDue, const Date &now)
{
    // Any part of a day counts as a whole one: 129600 seconds (1.5 days) gives 2, exactly 86400
    // gives 1, 1 second gives 1, and a due time now or past gives 0.
    const double seconds = deletionDue - now.secondsSince1970();
    if (seconds <= 0)
        return 0;
    return int(std::ceil(seconds / 86400.0));
}

QString RestoreAccountSheet::deletionSentence(double deletionDue, const Date &now)
{
    return sentenceLead + dueText(deletionDue) + sentenceDue +
           daysBracket(daysLeft(deletionDue, now)) + sentenceEnd;
}

QString RestoreAccountSheet::requestLine(const QString &username, std::optional<double> requestedAt)
{
    // With no request time the line is only "@" and the username; with one, the formatted time and
    // the request phrase follow.
    QString line = QStringLiteral("@") + username;
    if (requestedAt)
        line += QStringLiteral(" 于 ") + formatDateTime(Date::fromSecondsSince1970(*requestedAt)) +
                QStringLiteral(" 申请注销");
    return line;
}

QString RestoreAccountSheet::sentenceText() const
{
    // The sentence as text, counted against the default now of deletionSentence.
    return deletionSentence(m_pending.deletionDue);
}
