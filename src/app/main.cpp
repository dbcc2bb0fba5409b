#include "app/VestranoApp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vestrano"));
    QApplication::setOrganizationName(QStringLiteral("Vestrano"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    VestranoAppDelegate::applicationDidFinishLaunching();

    AppWindow window;
    window.show();
    return app.exec();
}
