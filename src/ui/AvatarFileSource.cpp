#include "ui/AvatarFileSource.h"

#include <QObject>
#include <QWidget>

namespace {
// Rides along as a child of the scope widget, so it goes when the scope goes.
class SourceHolder : public QObject {
public:
    SourceHolder(QWidget *scope, std::shared_ptr<AvatarFileSource> source)
        : QObject(scope)
        , source(std::move(source))
    {
        setObjectName(holderName());
    }

    static QString holderName() { return QStringLiteral("vestrano-avatar-file-source"); }

    std::shared_ptr<AvatarFileSource> source;
};

SourceHolder *holderOf(const QWidget *widget)
{
    for (QObject *child : widget->children()) {
        if (child->objectName() == SourceHolder::holderName())
            return static_cast<SourceHolder *>(child);
    }
    return nullptr;
}
} // namespace

AvatarFileSource::~AvatarFileSource() = default;

void AvatarFileSource::install(QWidget *scope, std::shared_ptr<AvatarFileSource> source)
{
    delete holderOf(scope);
    if (source)
        new SourceHolder(scope, std::move(source));
}

std::shared_ptr<AvatarFileSource> AvatarFileSource::find(const QWidget *widget)
{
    const QWidget *top = nullptr;
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (SourceHolder *holder = holderOf(w))
            return holder->source;
        top = w;
    }
    // A sheet over the workspace: the workspace view inside the same top
    // window holds the source. One retired with an old session may linger
    // hidden until it is deleted; the shown one is this session's.
    if (!top || top == widget)
        return nullptr;
    const QList<QObject *> holders = top->findChildren<QObject *>(SourceHolder::holderName());
    for (QObject *holder : holders) {
        const auto *scope = qobject_cast<const QWidget *>(holder->parent());
        if (scope && scope->isVisible())
            return static_cast<SourceHolder *>(holder)->source;
    }
    return nullptr;
}
