// The C++ side of the atlas's browser tests: writes the atlas of a
// configuration, and answers what the generator's view rule shows for
// rectangles of one of its areas, so the browser tests can hold a page's
// widgets against it.
//
//   atlas-test-driver site CONFIG OUT [--activate DEVICE=SOURCE]...
//       loads CONFIG and writes its atlas into OUT (emptied first); --activate makes SOURCE
//       the active interlock source of DEVICE first (as a script can), so
//       that DEVICE is also drawn at its master
//   atlas-test-driver view CONFIG (--main-part NAME | --circular-line) [--activate DEVICE=SOURCE]...
//       builds that area as the atlas does, then reads rectangles "X Y W H",
//       one a line, from standard input and answers each with one line: a
//       JSON array of [data point name, left, top] of every widget shown
//       after the rectangle was applied (Synoptic::setViewArea, as a panel
//       calls ZoltSynSetViewArea whenever its view moves)
#include "AtlasSite.h"
#include "PanelColorTable.h"

#include "DataPool.h"
#include "Eqp.h"
#include "MainPart.h"
#include "Synoptic.h"

#include <ZoltOffscreen.h>

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

namespace
{
QTextStream err(stderr);

int fail(const QString &text)
{
    err << "atlas-test-driver: " << text << "\n";
    err.flush();
    return 1;
}

bool load(const QString &dir, const QStringList &activations, QString &error)
{
    QStringList messages;
    DataPool &pool = DataPool::getInstance();
    const int passive = pool.initPassive(false, dir.toUtf8(), messages);
    const int active = pool.initActive(dir.toUtf8(), messages);
    if (passive <= 0 || active != 1) {
        error = QString("cannot load %1: %2").arg(dir, messages.join(QLatin1String("; ")));
        return false;
    }
    for (const QString &activation : activations) {
        const QString device = activation.section('=', 0, 0), source = activation.section('=', 1);
        Eqp *eqp = pool.findEqpByName(device);
        if (!eqp) {
            error = QString("no device %1").arg(device);
            return false;
        }
        if (!eqp->setActiveSource(source, error))
            return false;
    }
    return true;
}

// Takes the --activate options out of the arguments.
QStringList activations(QStringList &args)
{
    QStringList found;
    for (int i = 0; i + 1 < args.size();) {
        if (args[i] == QLatin1String("--activate")) {
            found.append(args[i + 1]);
            args.erase(args.begin() + i, args.begin() + i + 2);
        } else {
            ++i;
        }
    }
    return found;
}

int site(const QString &config, const QString &out, const QStringList &activate)
{
    QString error;
    if (!load(config, activate, error))
        return fail(error);
    // A fresh folder: pages of an earlier run must not pass for this one's.
    QDir(out).removeRecursively();
    AtlasSite atlas(AtlasSite::stamp(config));
    QStringList errors, unknown;
    if (!atlas.write(out, PanelColorTable::builtin(), errors, unknown))
        return fail(errors.join(QLatin1String("; ")));
    if (!unknown.isEmpty())
        return fail(QString("unknown colours: %1").arg(unknown.join(QLatin1String(", "))));
    return 0;
}

int view(const QString &config, const QStringList &area, const QStringList &activate)
{
    QString error;
    if (!load(config, activate, error))
        return fail(error);
    const AtlasSite::Area *chosen = nullptr;
    const QList<AtlasSite::Area> areas = AtlasSite::areas();
    for (const AtlasSite::Area &a : areas) {
        if (area.value(0) == QLatin1String("--circular-line")
                ? !a.mainPart
                : a.mainPart && a.mainPart->getName() == area.value(1))
            chosen = &a;
    }
    if (!chosen)
        return fail(QString("no such area: %1").arg(area.join(' ')));
    QTemporaryDir panels;
    const int id = Synoptic::create(panels.path(), 1, QStringLiteral("DejaVu Sans"), 8, 50);
    Synoptic &syn = *Synoptic::find(id);
    QStringList errors;
    if (AtlasSite::build(syn, *chosen, errors).isEmpty())
        return fail(errors.join(QLatin1String("; ")));
    QMap<QString, QJsonArray> shown; // by widget name
    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList r = QString::fromStdString(line).split(' ', Qt::SkipEmptyParts);
        if (r.size() != 4)
            return fail(QString("expected X Y W H, got \"%1\"").arg(QString::fromStdString(line)));
        for (const SynViewChange &change : syn.setViewArea(
                 Synoptic::viewRectangle(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt()))) {
            const SynWidgetPlacement &p = change.placement;
            if (change.shown)
                shown.insert(p.widgetName, QJsonArray{p.eqpName, p.rect.left(), p.rect.top()});
            else
                shown.remove(p.widgetName);
        }
        QJsonArray answer;
        for (const QJsonArray &w : qAsConst(shown))
            answer.append(w);
        std::cout << QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString() << std::endl;
    }
    Synoptic::release(id);
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    zoltSetUpOffscreenPlatform();
    QGuiApplication app(argc, argv);
    zoltSetUpOffscreenFont();
    QStringList args = app.arguments().mid(1);
    const QStringList activate = activations(args);
    if (args.size() == 3 && args[0] == QLatin1String("site"))
        return site(args[1], args[2], activate);
    if (args.size() >= 3 && args[0] == QLatin1String("view"))
        return view(args[1], args.mid(2), activate);
    return fail(
        "usage: atlas-test-driver site CONFIG OUT | view CONFIG (--main-part NAME | --circular-line)");
}
