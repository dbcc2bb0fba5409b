/*
 * The picture captcha block of the sign-in form: a labelled, required answer field beside a button
 * that shows the challenge picture and asks for a new one when clicked. The challenge and the
 * loading flag come in through setChallenge and setLoading; pictureState derives from both whether
 * to show the decoded picture, a spinner or a reload label, and refreshPicture passes that choice
 * to the drawing area and gates the button. Typed and set answers go through the same filter.
 * Edits and clicks leave as answerChanged and refreshRequested.
 */
#include "signin/CaptchaField.h"

#include "ui/DisabledFocus.h"
#include "ui/FormField.h"
#include "ui/InteractiveSurface.h"
#include "ui/ProfileFields.h"
#include "ui/ProgressSpinner.h"
#include "ui/Shapes.h"
#include "ui/Symbol.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTextBoundaryFinder>

namespace {
// Only the ASCII ranges count, so letters and digits of other scripts are refused.
bool isASCIILetterOrDigit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// The picture, the wait indicator or the reload label, on a white ground.
class CaptchaPictureArea : public QWidget {
public:
    explicit CaptchaPictureArea(CaptchaField *field, QWidget *parent)
        : QWidget(parent)
        , m_field(field)
    {
        const CaptchaFieldMetrics &m = CaptchaField::metrics();
        setFixedSize(m.picture);
        // Clicks pass through to the parent button, so pressing anywhere on the picture asks for a
        // refresh.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_progress = new ProgressSpinner(ProgressSpinner::Size::small, this);
        m_progress->setColorSource([] {
            return Palette::withOpacity(Palette::systemBlack(),
                                        CaptchaField::metrics().progressOpacity);
        });
        // Centred once from the size hint; the area's size is fixed, so the spinner never has to
        // move again.
        const QSize spinner = m_progress->sizeHint();
        m_progress->move((m.picture.width() - spinner.width()) / 2,
                         (m.picture.height() - spinner.height()) / 2);
        m_progress->setVisible(false);
    }

    void refresh()
    {
        // Only the progress state uses the spinner; the other two states are drawn in paintEvent.
        m_progress->setVisible(m_field->pictureState() == CaptchaField::PictureState::progress);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const CaptchaFieldMetrics &m = CaptchaField::metrics();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box(rect());
        const QPainterPath shape = Shapes::continuousRoundedRect(box, m.cornerRadius);
        painter.fillPath(shape,
                         Palette::withOpacity(Palette::systemWhite(), m.pictureGroundOpacity));
        painter.save();
        painter.setClipPath(shape);
        switch (m_field->pictureState()) {
        case CaptchaField::PictureState::picture: {
            // pictureState returns picture only when a decoded image is held, which this
            // dereference relies on.
            const QImage &image = *m_field->picture();
            QSizeF size = image.size();
            // Fits the image inside the box keeping its proportions, then centres it: a 200×50
            // image in a 100×40 box becomes 100×25, drawn 7.5 pixels below the top.
            size.scale(box.size(), Qt::KeepAspectRatio);
            const QRectF target(box.center().x() - size.width() / 2,
                                box.center().y() - size.height() / 2, size.width(), size.height());
            painter.drawImage(target, image);
            break;
        }
        case CaptchaField::PictureState::progress:
            break;
        case CaptchaField::PictureState::reload: {
            const QColor ink = Palette::withOpacity(Palette::systemBlack(), m.reloadOpacity);
            const QFont font = uiFont(m.reloadPixelSize);
            const QString text = QStringLiteral("重新加载");
            const QFontMetrics metrics(font);
            const int symbol = symbolExtent(m.reloadPixelSize);
            // The symbol, the gap and the text are measured together so the group as a whole is
            // centred.
            const int width = symbol + m.reloadSpacing + metrics.horizontalAdvance(text);
            const qreal x = box.center().x() - width / 2.0;
            Symbol::paint(&painter, QRectF(x, box.center().y() - symbol / 2.0, symbol, symbol),
                          QStringLiteral("arrow.clockwise"), ink);
            painter.setFont(font);
            painter.setPen(ink);
            painter.drawText(QRectF(x + symbol + m.reloadSpacing, box.top(),
                                    width - symbol - m.reloadSpacing + 1, box.height()),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
            break;
        }
        }
        // Restoring drops the clip, so the border is stroked along the full shape and on top of
        // the content.
        painter.restore();
        painter.setPen(QPen(Palette::border(), m.borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(Shapes::innerStroke(box, m.cornerRadius, m.borderWidth));
    }

private:
    CaptchaField *m_field;
    ProgressSpinner *m_progress;
};
} // namespace

CaptchaField::CaptchaField(QWidget *parent)
    : QWidget(parent)
{
    const CaptchaFieldMetrics &m = metrics();
    auto *row = new QWidget;
    m_answer = new UniformTextField(row);
    m_answer->setPlaceholderText(QStringLiteral("输入验证码"));
    m_answer->setAccessibleName(QStringLiteral("图片验证码"));
    // Typing goes through the same filter as setAnswer.
    m_answer->setValidator(new InputFilter(&CaptchaField::filterAnswer, m_answer));

    m_button = new InteractiveSurface(m.cornerRadius, false, row);
    m_button->setAccessibleName(QStringLiteral("刷新图片验证码"));
    m_button->setFixedSize(m.picture);
    // The area is a child of the button at its origin and of the same size, so it covers the
    // button's whole face.
    m_area = new CaptchaPictureArea(this, m_button);
    m_area->move(0, 0);

    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(m.itemSpacing);
    rowLayout->addWidget(m_answer, 1, Qt::AlignVCenter);
    rowLayout->addWidget(m_button, 0, Qt::AlignVCenter);

    m_field = new FormField(QStringLiteral("图片验证码"), row, this);
    m_field->setRequired(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);

    connect(m_answer, &QLineEdit::textChanged, this, &CaptchaField::answerChanged);
    connect(m_button, &QAbstractButton::clicked, this, &CaptchaField::refreshRequested);
    // Starts with no challenge and not loading, so the reload label shows and the button is
    // enabled.
    refreshPicture();
}

const CaptchaFieldMetrics &CaptchaField::metrics()
{
    // Built on first use and shared by every field.
    static const CaptchaFieldMetrics m;
    return m;
}

QString CaptchaField::filterAnswer(const QString &text)
{
    const int limit = metrics().answerLength;
    QString kept;
    // Walks grapheme clusters rather than code units, so a character with a combining mark or a
    // surrogate pair is dropped whole instead of leaving its base letter behind. With a limit of
    // 4, "a-b c12" keeps "abc1" and stops.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1 && kept.size() < limit;
         end = finder.toNextBoundary()) {
        // One scalar below U+0080, and that a letter or a digit.
        if (end - start == 1 && isASCIILetterOrDigit(text.at(start).unicode()))
            kept.append(text.at(start));
        start = end;
    }
    return kept;
}

std::optional<QImage> CaptchaField::decodePicture(const QString &imageBase64)
{
    // Non-ASCII is refused up front so toLatin1 only ever sees ASCII characters.
    for (const QChar c : imageBase64) {
        if (c.unicode() >= 0x80)
            return std::nullopt;
    }
    const auto decoded = QByteArray::fromBase64Encoding(imageBase64.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Undecodable, empty or unreadable data all give no picture, which pictureState then shows as
    // progress or reload.
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    QImage image = QImage::fromData(decoded.decoded);
    if (image.isNull())
        return std::nullopt;
    return image;
}

void CaptchaField::setChallenge(const std::optional<CaptchaChallenge> &challenge)
{
    // Two empty challenges count as the same; otherwise id and picture text must both match. The
    // challenge is stored either way, but decoding and redrawing are skipped when nothing changed.
    const bool same = challenge.has_value() == m_challenge.has_value() &&
                      (!challenge || (challenge->id == m_challenge->id &&
                                      challenge->imageBase64 == m_challenge->imageBase64));
    m_challenge = challenge;
    if (same)
        return;
    m_picture = challenge ? decodePicture(challenge->imageBase64) : std::nullopt;
    refreshPicture();
}

void CaptchaField::setAnswer(const QString &answer)
{
    const QString filtered = filterAnswer(answer);
    // Writes only when the cleaned text differs from what the field holds, so setting the current
    // answer leaves the field untouched.
    if (filtered != m_answer->text())
        m_answer->setText(filtered);
}

QString CaptchaField::answer() const
{
    return m_answer->text();
}

void CaptchaField::setLoading(bool loading)
{
    // Repeating the current flag does nothing.
    if (loading == m_loading)
        return;
    m_loading = loading;
    refreshPicture();
}

void CaptchaField::setError(const std::optional<QString> &error)
{
    // Passed on only when it differs from the message already shown.
    if (error != m_field->error())
        m_field->setError(error);
}

std::optional<QString> CaptchaField::error() const
{
    return m_field->error();
}

CaptchaField::PictureState CaptchaField::pictureState() const
{
    // A held picture wins over loading, so the old picture stays on show while a new one is
    // fetched.
    if (m_picture)
        return PictureState::picture;
    return m_loading ? PictureState::progress : PictureState::reload;
}

void CaptchaField::refreshPicture()
{
    // The button is enabled only when nothing is loading, so no second refresh can be asked for
    // meanwhile.
    DisabledFocus::setPartEnabled(m_button, !m_loading);
    // m_area is always created as a CaptchaPictureArea in the constructor, which this cast relies
    // on.
    static_cast<CaptchaPictureArea *>(m_area)->refresh();
}
