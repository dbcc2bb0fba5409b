#include <QApplication>
#include <QIcon>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vestrano"));
    QApplication::setOrganizationName(QStringLiteral("Vestrano"));

    QWidget window;
    window.setObjectName(QStringLiteral("main"));
    window.setWindowTitle(QStringLiteral("Vestrano"));
    window.resize(1180, 820);
    window.show();
    return app.exec();
}
