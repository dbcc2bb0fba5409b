/*
 * Keeps row pictures in one shared cache, keyed by every input that changes their look, and
 * renders any missing picture by painting an offscreen widget into a pixmap. Avatars whose bytes
 * sit behind a storage key are fetched once per key by a detached coroutine. The views that asked
 * are repainted when the bytes arrive. If the fetch fails, they are listed as refused until
 * askAgainForRefused() clears the failures and repaints them.
 */
#include "ui/RowPainting.h"

#include "model/DetachedTask.h"
#include "ui/Appearance.h"
#include "ui/AvatarFileSource.h"
#include "ui/MemberAvatar.h"
#include "ui/Palette.h"
#include "ui/Shapes.h"
#include "ui/StatusTile.h"

#include <QAbstractScrollArea>
#include <QPainter>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// WA_DontShowOnScreen lets the widget be resized and rendered without a window appearing. The
// backing pixmap is in physical pixels: size 40 at ratio 2 gives 80x80, drawn as 40 points. The
// transparent fill keeps corners outside the drawn shape see-through.
QPixmap render(QWidget &widget, int size, qreal ratio)
{
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.resize(size, size);
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    widget.render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
    return pixmap;
}

QString schemeKey()
{
    return Appearance::current() == Appearance::Scheme::dark ? u"d"_s : u"l"_s;
}

// The rows of `view` paint again.
void repaintRows(QWidget *view)
{
    if (auto *area = qobject_cast<QAbstractScrollArea *>(view))
        area->viewport()->update();
    else if (view)
        view->update();
}

// The source's address in hex is part of the key, so a key refused by one source can still be
// asked of another.
QString failedKey(const QString &storageKey, const void *source)
{
    return storageKey + u'|' + QString::number(quintptr(source), 16);
}

} // namespace

RowPictures &RowPictures::shared()
{
    static RowPictures pictures;
    return pictures;
}

QPixmap RowPictures::avatar(const PayeeProfile &given, int size, qreal ratio, const QWidget *view)
{
    PayeeProfile profile = given;
    // Only a profile with no bytes, a storage key and a view to repaint starts or reads a fetch;
    // otherwise the placeholder renders.
    if (!profile.avatarData && profile.avatarStorageKey && view)
        profile.avatarData = fetched(*profile.avatarStorageKey, view);
    // The picture's length and storage key stand for the picture: hashing
    // the bytes at every row repaint would cost more than the drawing.
    const QString picture = u"%1:%2"_s.arg(profile.avatarData ? profile.avatarData->size() : -1)
                                .arg(profile.avatarStorageKey.value_or(QString()));
    // Before the bytes arrive the picture part reads -1, so their arrival changes the key and a
    // fresh pixmap renders. The placeholder's entry stays in the cache.
    const QString key =
        u"a|%1|%2|%3|%4|%5|%6"_s.arg(profile.accountID.toString(), profile.firstName)
            .arg(size)
            .arg(ratio)
            .arg(schemeKey(), picture);
    const auto found = m_cache.constFind(key);
    if (found != m_cache.cend())
        return *found;
    MemberAvatar avatar(profile, size);
    const QPixmap pixmap = render(avatar, size, ratio);
    m_cache.insert(key, pixmap);
    return pixmap;
}

std::optional<QByteArray> RowPictures::fetched(const QString &storageKey, const QWidget *view)
{
    const auto found = m_fetched.constFind(storageKey);
    if (found != m_fetched.cend())
        return *found;
    std::shared_ptr<AvatarFileSource> source = AvatarFileSource::find(view);
    if (!source || m_failed.contains(failedKey(storageKey, source.get())))
        return std::nullopt;
    // An empty list means no fetch runs for this key. The first view starts it, and later views
    // only join the list.
    QList<QPointer<QWidget>> &waiting = m_waiting[storageKey];
    const bool running = !waiting.isEmpty();
    if (!waiting.contains(view))
        waiting.append(const_cast<QWidget *>(view));
    if (running)
        return std::nullopt;
    // The source is captured by value so it outlives the await, and the result returns through
    // shared().
    startDetached([](std::shared_ptr<AvatarFileSource> source, QString key) -> QCoro::Task<> {
        auto fetching = source->fileData(key);
        const std::optional<QByteArray> bytes = co_await std::move(fetching);
        RowPictures::shared().arrived(key, source.get(), bytes);
    }(std::move(source), storageKey));
    return std::nullopt;
}

void RowPictures::arrived(const QString &storageKey, const void *source,
                          const std::optional<QByteArray> &bytes)
{
    if (bytes)
        m_fetched.insert(storageKey, *bytes);
    else
        m_failed.insert(failedKey(storageKey, source));
    // take() removes the list, so the next request for this key starts a new fetch unless m_failed
    // blocks it.
    const QList<QPointer<QWidget>> waiting = m_waiting.take(storageKey);
    // A failure changes nothing drawn, so views are not repainted. Each live view is listed once
    // as refused.
    if (!bytes) {
        for (const QPointer<QWidget> &view : waiting) {
            if (view && !m_refusedViews.contains(view))
                m_refusedViews.append(view);
        }
        return;
    }
    for (const QPointer<QWidget> &view : waiting)
        repaintRows(view);
}

void RowPictures::askAgainForRefused()
{
    m_failed.clear();
    // The list is emptied before repainting, so views that are refused again get listed afresh.
    for (const QPointer<QWidget> &view : std::exchange(m_refusedViews, {}))
        repaintRows(view);
}

QPixmap RowPictures::claimTile(ClaimStatus status, bool capped, int size, qreal ratio)
{
    const QString key =
        u"t|%1|%2|%3|%4|%5"_s.arg(int(status)).arg(capped).arg(size).arg(ratio).arg(schemeKey());
    const auto found = m_cache.constFind(key);
    if (found != m_cache.cend())
        return *found;
    ClaimTile tile(status, capped, size);
    const QPixmap pixmap = render(tile, size, ratio);
    m_cache.insert(key, pixmap);
    return pixmap;
}

void paintRowCard(QPainter &painter, const QRectF &rect, qreal radius)
{
    // save() and restore() give the caller back its pen, brush and render hints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Shapes::continuousRoundedRect(rect, radius), Palette::surface());
    painter.setPen(QPen(Palette::border(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Shapes::innerStroke(rect, radius, 1));
    painter.restore();
}
