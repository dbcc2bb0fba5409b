/*
 * Attaches a shared CloudAPI client to a widget through a named holder child, and finds it by
 * walking up the parents to the nearest holder.
 */
#include "ui/CloudAPIEnvironment.h"

#include "cloud/CloudAPI.h"

#include <QObject>
#include <QWidget>

namespace {
// Rides along as a child of the scope widget, so it goes when the scope goes.
class ClientHolder : public QObject {
public:
    // The scope is the holder's parent, so deleting the scope drops this share of the client.
    ClientHolder(QWidget *scope, std::shared_ptr<CloudAPI> client)
        : QObject(scope)
        , client(std::move(client))
    {
        setObjectName(holderName());
    }

    static QString holderName() { return QStringLiteral("vestrano-cloud-api"); }

    std::shared_ptr<CloudAPI> client;
};

// Only direct children are searched, matched by object name.
ClientHolder *holderOf(const QWidget *widget)
{
    for (QObject *child : widget->children()) {
        if (child->objectName() == ClientHolder::holderName())
            return static_cast<ClientHolder *>(child);
    }
    return nullptr;
}
} // namespace

// Any earlier holder is replaced; a null client just removes it.
void CloudAPIEnvironment::install(QWidget *scope, std::shared_ptr<CloudAPI> client)
{
    delete holderOf(scope);
    if (client)
        new ClientHolder(scope, std::move(client));
}

// The nearest holder wins, including one on the widget itself.
std::shared_ptr<CloudAPI> CloudAPIEnvironment::find(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (ClientHolder *holder = holderOf(w))
            return holder->client;
    }
    return nullptr;
}
