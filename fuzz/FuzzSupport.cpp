/*
 * Prepares the process a fuzz target runs in and supplies the files it works on. The setup
 * functions run once, from LLVMFuzzerInitialize; per input, a target calls only
 * ConfigChoices::write() and, on a broken property, fail(), whose abort libFuzzer reports as a
 * crash. Order matters: enterScratchDir() comes before a ConfigChoices is built, because the
 * constructor places its copies below the current directory.
 */
#include "FuzzSupport.h"

#include <ZoltOffscreen.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        std::abort();
    }
}

// The files of a configuration directory, in the order of a choice's file index.
const char *const configFiles[] = {"zoltGeoConfig.xml", "zoltGeoSurvey.xml", "zoltGeoCSurveyExtra.xml",
                                   "zoltGeoVacConfig.xml", "zoltGeoEqp.xml"};

// libFuzzer flags whose value is a path.
const char *const pathFlags[] = {
    "-artifact_prefix=", "-exact_artifact_path=", "-dict=", "-merge_control_file=", "-features_dir="};

// An empty value stays empty rather than becoming the directory itself. Plain joining keeps a
// trailing slash, which -artifact_prefix= needs: "out/" in /w gives "/w/out/".
std::string absolute(const std::string &path, const std::string &cwd)
{
    return path.empty() || path[0] == '/' ? path : cwd + "/" + path;
}

void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The remainder starts with the slash, so from must not end in one: with from "/s/ring",
        // "/s/ring/a/b.xml" leaves "/a/b.xml".
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}
} // namespace

namespace ZoltFuzz
{
void silenceMessages()
{
    // An unset or non-numeric variable reads as 0 and silences too.
    if (qEnvironmentVariableIntValue("ZOLT_FUZZ_VERBOSE") == 0)
        qInstallMessageHandler(quietMessages);
}

void startApplication(int *argc, char ***argv)
{
    // The platform plugin is chosen while QApplication is constructed, so this must come first; a
    // value already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    zoltSetUpOffscreenPlatform();
    silenceMessages();
    // Qt keeps references to argc and argv for the application's lifetime.
    static int appArgc = 1;
    // Only the program name is passed on, so Qt never parses or removes libFuzzer's flags.
    static char *appArgv[] = {(*argv)[0], nullptr};
    (void)argc;
    new QApplication(appArgc, appArgv); // lives as long as the process
    zoltSetUpOffscreenFont();
}

QString sourceDir()
{
    return QStringLiteral(ZOLT_SOURCE_DIR);
}

void enterScratchDir(int *argc, char ***argv, const QStringList &trees)
{
    // Static because *argv points into both vectors after the return.
    static std::vector<std::string> args;
    static std::vector<char *> pointers;
    // Taken before the directory changes below, as relative arguments refer to the old one.
    const std::string cwd = QDir::currentPath().toStdString();
    for (int i = 0; i < *argc; ++i) {
        std::string arg = (*argv)[i];
        if (i > 0 && arg[0] != '-') {
            arg = absolute(arg, cwd);
        } else {
            for (const char *flag : pathFlags) {
                const std::string prefix(flag);
                if (arg.compare(0, prefix.size(), prefix) == 0)
                    arg = prefix + absolute(arg.substr(prefix.size()), cwd);
            }
        }
        args.push_back(arg);
    }
    // Pointers are taken only once args is complete: growing the vector moves the strings and
    // would leave them dangling.
    for (std::string &arg : args)
        pointers.push_back(&arg[0]);
    pointers.push_back(nullptr);
    *argv = pointers.data();

    static std::unique_ptr<QTemporaryDir> scratch(
        new QTemporaryDir(QDir::temp().filePath(QStringLiteral("zolt-fuzz-XXXXXX"))));
    if (!scratch->isValid())
        fail(QStringLiteral("cannot create a scratch directory: %1").arg(scratch->errorString()));
    for (const QString &tree : trees)
        copyTree(QDir(sourceDir()).filePath(tree), QDir(scratch->path()).filePath(tree));
    if (!QDir::setCurrent(scratch->path()))
        fail(QStringLiteral("cannot enter %1").arg(scratch->path()));
}

void keepLibrariesLoaded()
{
    // applicationDirPath() needs the application object, so startApplication() must have run.
    const QDir libDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib"));
    for (const QString &name : libDir.entryList({QStringLiteral("lib*.so")}, QDir::Files)) {
        // RTLD_NODELETE keeps the library mapped through any later dlclose(), so the handle need
        // not be kept.
        if (!dlopen(QFile::encodeName(libDir.filePath(name)).constData(), RTLD_NOW | RTLD_NODELETE))
            fail(QStringLiteral("cannot load %1: %2").arg(name, QString::fromLocal8Bit(dlerror())));
    }
}

ConfigChoices::ConfigChoices(const QString &folder, const QStringList &bases)
    : folder(QDir::current().filePath(folder)), baseCount(bases.size())
{
    static_assert(sizeof(configFiles) / sizeof(configFiles[0]) == fileCount, "one choice per file");
    const QDir source(sourceDir());
    for (int choice = 0; choice < count(); ++choice) {
        // Choice 7 is base 1 (7 / 5) with file 2 (7 % 5), zoltGeoCSurveyExtra.xml.
        const QDir base(source.filePath(bases.at(choice / fileCount)));
        const QDir dir(QDir(this->folder).filePath(QString::number(choice)));
        QDir().mkpath(dir.path());
        for (const QString &name : base.entryList(QDir::Files))
            QFile::copy(base.filePath(name), dir.filePath(name));
    }
}

QString ConfigChoices::write(int choice, const QByteArray &content) const
{
    // Needs at least one base and a choice that is not negative. With nine bases, 100 becomes 10:
    // base 2, file 0.
    choice %= count();
    const QString dir = QDir(folder).filePath(QString::number(choice));
    // A choice always overwrites the same file of its own directory, so nothing has to be restored
    // between inputs. The file is created if the base has none.
    QFile file(QDir(dir).filePath(QString::fromLatin1(configFiles[choice % fileCount])));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        fail(QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
    return dir;
}

void fail(const QString &message)
{
    std::fprintf(stderr, "zolt fuzz: %s\n", qPrintable(message));
    std::abort();
}
} // namespace ZoltFuzz
