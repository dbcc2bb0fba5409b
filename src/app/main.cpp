/*
 * Starts the program: it creates the Qt application and sets its name, organisation and version.
 * It then installs the look and feel, runs the launch hook and shows a window holding the account
 * root view until the event loop ends.
 */
#include "app/AccountRootView.h"
#include "app/VestranoApp.h"
#include "ui/AppStyle.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vestrano"));
    QApplication::setOrganizationName(QStringLiteral("Vestrano"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    installAppLookAndFeel(app);
    VestranoAppDelegate::applicationDidFinishLaunching();

    AppWindow window;
    window.setContent(new AccountRootView);
    window.show();
    return app.exec();
}
