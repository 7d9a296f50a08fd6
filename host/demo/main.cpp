// The demo point of sale: lists the open comandas and calls the loadable package's
// DividirConta for the chosen one, as a till does.
//
//     dividirconta-demo-host [--db PATH]
//
// Without --db the till and the package find the database by the module's own rules
// (DIVIDIRCONTA_CONEXAO, dividirconta.conexao or dividirconta.db beside the program).

#include "host/demo/DemoHostWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = app.arguments().mid(1);
    QString connection;
    if (arguments.size() == 2 && arguments[0] == QLatin1String("--db")) {
        if (!QFileInfo(arguments[1]).isFile()) {
            err << "dividirconta-demo-host: banco de dados não encontrado: " << arguments[1]
                << '\n';
            return 2;
        }
        connection = QStringLiteral("Provider=SQLite;Data Source=") +
                     QFileInfo(arguments[1]).absoluteFilePath();
    } else if (!arguments.isEmpty()) {
        err << "uso: dividirconta-demo-host [--db PATH]\n";
        return 2;
    }

    dc::TillSession till(connection);
    dc::DemoHostWindow window(till);
    window.refresh();
    window.show();
    return app.exec();
}
