#include "CtrlSession.h"

#include <CtrlExpr.h>
#include <DynVar.h>
#include <ErrHdl.h>
#include <ExprList.h>
#include <IntegerVar.h>
#include <TextVar.h>

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

CtrlSession::CtrlSession()
{
    ErrHdl::setListener([](const ErrClass &err) {
        QTextStream err_(stderr);
        err_ << errorJson(err) << "\n";
    });
}

CtrlSession::~CtrlSession()
{
    ErrHdl::setListener(ErrHdl::Listener());
}

QStringList CtrlSession::libraryDirs()
{
    QStringList dirs;
    const QString env = qEnvironmentVariable("ZOLT_LIB_PATH");
    for (const QString &dir : env.split(':', Qt::SkipEmptyParts))
        dirs.append(dir);
    const QString appDir = QCoreApplication::applicationDirPath();
    dirs.append(appDir + "/../lib");
    dirs.append(appDir);
    return dirs;
}

bool CtrlSession::loadExtension(const QString &name, QString &error, QString *loadedPath)
{
    const QStringList dirs = libraryDirs();
    std::vector<std::string> searchDirs;
    for (const QString &dir : dirs)
        searchDirs.push_back(dir.toStdString());
    const std::string path = CtrlHost::findLibrary(name.toStdString(), searchDirs);
    if (path.empty()) {
        error = QString("cannot find library \"%1\" (searched %2)").arg(name, dirs.join(", "));
        return false;
    }
    std::string why;
    if (!host.loadLibrary(path, why)) {
        error = QString::fromStdString(why);
        return false;
    }
    if (loadedPath)
        *loadedPath = QString::fromStdString(path);
    return true;
}

const Variable *CtrlSession::call(const QString &name, ExprList *args, bool *found)
{
    return host.call(name.toStdString(), args, thread, found);
}

int CtrlSession::callInt(const QString &name, ExprList *args)
{
    const Variable *result = call(name, args);
    if (!result || result->isA() != INTEGER_VAR)
        return -1;
    return static_cast<const IntegerVar *>(result)->getValue();
}

int CtrlSession::callInit(const QString &function, const QString &dir, QStringList &messages)
{
    // The pool reads the path as UTF-8 bytes.
    const QByteArray path = dir.toUtf8();
    DynVar exceptionInfo(DYNTEXT_VAR);
    ExprList args;
    args.append(
        CtrlExpr::constant(new TextVar(CharString(path.constData(), std::size_t(path.size()))), "pathName"));
    args.append(CtrlExpr::reference(&exceptionInfo, "exceptionInfo"));
    const int result = callInt(function, &args);
    const QString prefix = function + "(): ";
    for (unsigned int i = 2; i <= exceptionInfo.getNumberOfItems(); i += 3) {
        QString text =
            QString::fromLatin1(static_cast<const TextVar *>(exceptionInfo.getAt(i))->getValue().c_str());
        if (text.startsWith(prefix))
            text.remove(0, prefix.size());
        messages.append(text);
    }
    return result;
}

QString CtrlSession::jsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += '"';
    for (QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c.unicode() < 0x20)
                out += QString("\\u%1").arg(c.unicode(), 4, 16, QChar('0'));
            else
                out += c;
        }
    }
    out += '"';
    return out;
}

QString CtrlSession::errorJson(const ErrClass &err)
{
    return QString("{\"prio\":%1,\"type\":%2,\"code\":%3,\"notes\":[%4,%5,%6]}")
        .arg(QString::number(err.getPriority()), QString::number(err.getErrType()),
             QString::number(err.getCode()), jsonString(QString::fromLatin1(err.getNote1().c_str())),
             jsonString(QString::fromLatin1(err.getNote2().c_str())),
             jsonString(QString::fromLatin1(err.getNote3().c_str())));
}
