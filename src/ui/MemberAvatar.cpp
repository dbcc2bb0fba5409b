/*
 * Draws a person's avatar as a rounded square from the bytes in effect: the profile's own bytes if
 * it has any, else bytes fetched through the AvatarFileSource found for the widget. A generation
 * count drops fetch replies for an earlier key. picture() decodes lazily and keeps the result
 * until the bytes or the device-pixel side change. When painting lands on whole device pixels, the
 * face is drawn once into an application-wide pixmap cache and copied afterwards. PaintedAvatars
 * keeps hidden but shown avatars per account so that list delegates can paint them, and repaints
 * the viewport as their fetches finish.
 */
#include "ui/MemberAvatar.h"

#include "model/DetachedTask.h"
#include "model/PeopleRules.h"
#include "ui/AvatarFileSource.h"
#include "ui/KeptForApplication.h"
#include "ui/Palette.h"
#include "ui/Shapes.h"
#include "ui/Symbol.h"
#include "ui/WholePixelClip.h"
#include "ui/WidgetAccessibility.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QtMath>

#include <cmath>

namespace {
// Only spaces and tabs count as blank, and an empty name is blank, so both show the person symbol.
bool isBlank(const QString &text)
{
    for (QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    }
    return true;
}

// Decodes `bytes` no larger than needed to cover a square of `side` pixels,
// so a huge picture from the backend never costs its full size in memory.
QImage decodeCovering(const QByteArray &bytes, int side)
{
    // QBuffer needs a non-const array, so the reader reads a local copy of the bytes.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!reader.canRead() || !stored.isValid())
        return {};
    // Shrinks so the shorter side just covers `side`: a stored 4000×3000 at side 120 gives scale
    // 0.04 and decodes at 160×120. Smaller pictures, or a side of 0 or less, decode at their
    // stored size.
    const int shorter = std::min(stored.width(), stored.height());
    if (shorter > side && side > 0) {
        const double scale = double(side) / shorter;
        // The floor of 1 keeps a very thin picture from rounding one side to zero.
        reader.setScaledSize(QSize(std::max(1, int(std::lround(stored.width() * scale))),
                                   std::max(1, int(std::lround(stored.height() * scale)))));
    }
    // A failed read gives a null image, which leaves the placeholder drawn.
    return reader.read();
}
} // namespace

MemberAvatar::MemberAvatar(const PayeeProfile &profile, qreal size, QWidget *parent)
    : QWidget(parent)
    , m_profile(profile)
    , m_size(size)
{
    installWidgetAccessibility();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The fixed size is the size rounded up, so a fractional size never clips the drawing.
    setFixedSize(sizeHint());
    setAccessibleName(fullName(m_profile) + QStringLiteral(" 的头像"));
}

const MemberAvatarMetrics &MemberAvatar::metrics()
{
    static const MemberAvatarMetrics m;
    return m;
}

void MemberAvatar::setProfile(const PayeeProfile &profile)
{
    // Compared before m_profile is replaced, since both checks need the old profile.
    const bool keyChanged = profile.avatarStorageKey != m_profile.avatarStorageKey;
    // Bytes the profile brought stood in for the fetch; a profile that
    // brings only the key (a team action's reply carries no bytes) has the
    // picture fetched after all.
    const bool ownBytesGone = m_profile.avatarData && !profile.avatarData && !m_fetchSent;
    m_profile = profile;
    setAccessibleName(fullName(m_profile) + QStringLiteral(" 的头像"));
    // A hidden avatar fetches nothing yet: clearing m_fetchStarted makes showEvent start the fetch
    // once it shows.
    if (keyChanged || ownBytesGone) {
        if (isVisible())
            restartFetch();
        else
            m_fetchStarted = false;
    }
    update();
}

void MemberAvatar::setAvatarSize(qreal size)
{
    m_size = size;
    setFixedSize(sizeHint());
    update();
}

QSize MemberAvatar::sizeHint() const
{
    // Rounds up, so a size of 36.5 asks for 37×37.
    const int side = qCeil(m_size);
    return {side, side};
}

void MemberAvatar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Fetches on the first show, and again after a key change that happened while hidden.
    if (!m_fetchStarted)
        restartFetch();
}

void MemberAvatar::askAgainIfRefused()
{
    // m_fetchRefused is cleared at the start of each fetch and set only when a reply brought
    // nothing, so a running fetch or one that brought bytes is left alone.
    if (!m_fetchRefused)
        return;
    // A hidden one (a kept pane about to show in another window) asks as
    // it shows, where it finds its source.
    if (isVisible())
        restartFetch();
    else
        m_fetchStarted = false;
}

void MemberAvatar::askAgainIfRefused(const QWidget *root)
{
    if (!root)
        return;
    // findChildren searches the whole tree below `root`, not only its direct children.
    for (MemberAvatar *avatar : root->findChildren<MemberAvatar *>())
        avatar->askAgainIfRefused();
}

void MemberAvatar::restartFetch()
{
    m_fetchStarted = true;
    m_fetchSent = false;
    m_fetchRefused = false;
    // Bumping the generation makes any reply still in flight for the old key drop itself.
    const quint64 generation = ++m_fetchGeneration;
    // The old key's picture goes at once instead of staying until the new reply.
    m_remoteData.reset();
    update();

    std::shared_ptr<AvatarFileSource> source = AvatarFileSource::find(this);
    // With no source, no key, or bytes in the profile, nothing is sent: m_fetchSent stays false
    // and m_fetchRefused stays false.
    if (!source || !m_profile.avatarStorageKey || m_profile.avatarData)
        return;
    m_fetchSent = true;
    const QString key = *m_profile.avatarStorageKey;
    startDetached(this,
                  [source = std::move(source), key,
                   generation](QPointer<MemberAvatar> self) -> QCoro::Task<> {
                      // The coroutine holds the source's shared pointer, so the source outlives
                      // the request even if the widget goes.
                      auto fetching = source->fileData(key);
                      std::optional<QByteArray> bytes = co_await std::move(fetching);
                      // `self` is null once the widget is destroyed, and the generation differs
                      // once a newer fetch started; either way the reply is dropped.
                      if (!self || self->m_fetchGeneration != generation)
                          co_return;
                      // An empty optional is a refusal; its placeholder stays and
                      // askAgainIfRefused may retry.
                      self->m_fetchRefused = !bytes;
                      self->m_remoteData = std::move(bytes);
                      self->update();
                      // Emitted whether or not bytes came, so PaintedAvatars repaints its view
                      // either way.
                      emit self->fetchFinished();
                  });
}

const QImage &MemberAvatar::picture() const
{
    static const QImage none;
    const std::optional<QByteArray> &bytes =
        m_profile.avatarData ? m_profile.avatarData : m_remoteData;
    if (!bytes)
        return none;
    // Decoded at device pixels: size 32 at ratio 1.5 gives a 48 pixel side.
    const int side = qCeil(m_size * devicePixelRatioF());
    // Decodes again only when the bytes or the side changed; a null m_decodedFrom, as before the
    // first decode, always decodes.
    if (m_decodedFrom != *bytes || m_decodedSide != side || m_decodedFrom.isNull()) {
        m_decodedFrom = *bytes;
        m_decodedSide = side;
        m_decoded = decodeCovering(*bytes, side);
    }
    return m_decoded;
}

MemberAvatar::Shows MemberAvatar::shows() const
{
    if (!picture().isNull())
        return Shows::picture;
    return isBlank(m_profile.firstName) ? Shows::symbol : Shows::initial;
}

QString MemberAvatar::initial() const
{
    if (shows() != Shows::initial)
        return {};
    // Takes the first grapheme, so a letter with combining marks or a surrogate pair stays whole;
    // if no boundary is found, one code unit is taken.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_profile.firstName);
    const qsizetype end = finder.toNextBoundary();
    return m_profile.firstName.left(end > 0 ? end : 1).toUpper();
}

void MemberAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintAvatar(painter, QPointF());
}

void MemberAvatar::paintAvatar(QPainter &painter, const QPointF &origin) const
{
    // Clipping to the rounded shape and stroking its border is most of what
    // an avatar costs, and a list shows the same few again and again: on
    // whole device pixels the face is drawn once into a kept picture that
    // later paints copy.
    const QTransform toDevice = painter.deviceTransform();
    const QPointF at = toDevice.map(origin);
    const qreal ratio = toDevice.m11();
    // The cache is used only for plain scaling with equal x and y factors and an origin on a whole
    // device pixel: at scale 2, origin (10, 5) maps to (20, 10) and uses the cache, while (10.25,
    // 5) maps to (20.5, 10) and is painted directly.
    if (toDevice.type() <= QTransform::TxScale && ratio > 0 && toDevice.m22() == ratio &&
        at == QPointF(at.toPoint())) {
        painter.drawPixmap(origin, renderedFace(ratio));
        return;
    }
    paintFace(painter, origin);
}

QString MemberAvatar::faceKey() const
{
    const QImage &image = picture();
    // 'L' with an empty letter names the symbol. QImage's cacheKey changes with each new decode,
    // so a new picture never reuses an old entry.
    return image.isNull() ? u'L' + initial() : u'I' + QString::number(image.cacheKey());
}

QPixmap MemberAvatar::renderedFace(qreal ratio) const
{
    // A local type serves only as the tag that gives this cache its own kept instance.
    struct RenderedFaces;
    auto &faces = keptForApplication<RenderedFaces, QHash<QString, QPixmap>>();
    // The key holds everything that changes the pixels: what is shown, size, ratio, the three
    // palette colours and the font.
    const QString key = faceKey() + u'|' + QString::number(m_size) + u'|' + QString::number(ratio) +
                        u'|' + QString::number(Palette::selectedSurface().rgba()) + u'|' +
                        QString::number(Palette::accent().rgba()) + u'|' +
                        QString::number(Palette::border().rgba()) + u'|' + font().key();
    auto found = faces.constFind(key);
    if (found != faces.cend())
        return *found;
    // Size 36 at ratio 2 makes a 72 pixel pixmap that paints as 36 logical pixels through its
    // device pixel ratio.
    const int side = qCeil(m_size * ratio);
    QPixmap face(side, side);
    face.setDevicePixelRatio(ratio);
    face.fill(Qt::transparent);
    {
        QPainter onFace(&face);
        paintFace(onFace, QPointF());
    }
    // A team's members come to a few hundred letters and pictures.
    if (faces.size() >= 512)
        faces.clear();
    faces.insert(key, face);
    return face;
}

void MemberAvatar::paintFace(QPainter &painter, const QPointF &origin) const
{
    const MemberAvatarMetrics &m = metrics();
    painter.save();
    clipToWholePixels(painter, origin, QSizeF(m_size, m_size));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Half a line in, so the border along the edge shows whole.
    const qreal half = m.borderWidth / 2;
    // With size 32 and border 1 the square is (0.5, 0.5, 31, 31), keeping the stroke inside the
    // widget.
    const QRectF square(half, half, m_size - m.borderWidth, m_size - m.borderWidth);
    // The corner radius scales with the side: 32 × 0.3 gives 9.6.
    const QPainterPath shape = Shapes::continuousRoundedRect(square, m_size * m.cornerRadius);

    painter.save();
    // Intersects with the clip set by clipToWholePixels (or the caller) instead of replacing it.
    painter.setClipPath(shape, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    const QImage &image = picture();
    if (!image.isNull()) {
        // Fill the square, cropping the longer side evenly.
        const qreal scale =
            std::max(square.width() / image.width(), square.height() / image.height());
        const QSizeF drawn(image.width() * scale, image.height() * scale);
        painter.drawImage(
            QRectF(square.center() - QPointF(drawn.width(), drawn.height()) / 2, drawn), image);
    } else {
        painter.fillRect(square, Palette::selectedSurface());
        const QString letter = initial();
        if (!letter.isEmpty()) {
            QFont f = font();
            // Size 32 × 0.4 = 12.8 rounds to 13; the floor of 1 keeps a tiny avatar's font size
            // valid.
            f.setPixelSize(std::max(1, qRound(m_size * m.initialSize)));
            f.setWeight(QFont::DemiBold);
            painter.setFont(f);
            painter.setPen(Palette::accent());
            painter.drawText(square, Qt::AlignCenter, letter);
        } else {
            const qreal side = m_size * m.symbolSize;
            Symbol::paint(&painter,
                          QRectF(square.center() - QPointF(side, side) / 2, QSizeF(side, side)),
                          QStringLiteral("person.fill"), Palette::accent());
        }
    }
    painter.restore();

    // Stroked after the shape clip is restored, so the half of the line outside the shape is not
    // cut away.
    painter.setPen(QPen(Palette::border(), m.borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

PaintedAvatars::PaintedAvatars(QAbstractItemView *view, int size, int limit)
    : m_view(view)
    , m_size(size)
    , m_limit(limit)
{
}

MemberAvatar *PaintedAvatars::avatarFor(const PayeeProfile &profile)
{
    // Avatars are found by account, and an existing one is updated only when the profile differs,
    // so an unchanged row does not refetch.
    MemberAvatar *avatar = m_avatars.value(profile.accountID);
    if (avatar) {
        if (avatar->profile() != profile)
            avatar->setProfile(profile);
        return avatar;
    }
    // At the limit, every avatar is deleted and the set starts again empty.
    if (m_avatars.size() >= m_limit) {
        qDeleteAll(m_avatars);
        m_avatars.clear();
    }
    // The viewport owns the avatars; with no view they have no parent.
    QWidget *host = m_view ? m_view->viewport() : nullptr;
    avatar = new MemberAvatar(profile, m_size, host);
    // Shown (so it fetches a picture kept on the backend) but never on screen.
    avatar->setAttribute(Qt::WA_DontShowOnScreen);
    // Placed well outside the viewport as a second guard against being seen.
    avatar->move(-10 * m_size, -10 * m_size);
    avatar->show();
    if (m_view) {
        QPointer<QAbstractItemView> view = m_view;
        // With the view as context, the connection ends when the view is destroyed.
        QObject::connect(avatar, &MemberAvatar::fetchFinished, view,
                         [view] { view->viewport()->update(); });
    }
    m_avatars.insert(profile.accountID, avatar);
    return avatar;
}
