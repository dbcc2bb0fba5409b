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
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (SourceHolder *holder = holderOf(w))
            return holder->source;
    }
    return nullptr;
}
