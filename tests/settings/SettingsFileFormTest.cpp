// The settings files as other programs see them: a file kept by hand or by an ordinary INI
// writer reads as it stands, whatever the case of its names; what the store writes stands
// in the file as it is; and files the earlier store wrote through QSettings read the same.

#include "FreshSettings.h"

#include "settings/CKelvaneOptions.h"
#include "settings/IniDocument.h"
#include "settings/SettingsStore.h"

#include <QSettings>

#include <random>

using namespace settings;

namespace {

const QString Tarvelo = QStringLiteral("Tarvelo");
const QString Kelvane = QStringLiteral("Kelvane");

// As an administrator types it on a Windows machine: CRLF, comments, blanks around '=',
// names in any case, Windows paths, commas and quotes.
const QByteArray HandWritten = "; Shared options of the shipping PCs\r\n"
                               "[OPTIONS]\r\n"
                               "DBName=C:\\NETDATA\\KELVANE\\SHIP.MDB\r\n"
                               "systemdb = C:\\NETDATA\\KELVANE\\SYSTEM.MDW\r\n"
                               "SchedulePath=\\\\fileserver\\new\\schedules\r\n"
                               "Carriers=UPS,FedEx, Roadway\r\n"
                               "Note=key=value; # not a comment\r\n"
                               "Quoted=\"C:\\Program Files\\Kelvane\"\r\n"
                               "Empty=\r\n"
                               "\r\n"
                               "[colwidths]\r\n"
                               "Shipments-Parts/Box=1154.835\r\n"
                               "# the end\r\n";

class SettingsFileFormTest : public FreshSettings {};

TEST_F(SettingsFileFormTest, AHandWrittenFileReadsAsItStandsWhateverTheCaseOfItsNames)
{
    WriteRawSettingsFile(Kelvane, HandWritten);

    // Everything after the first '=' belongs to the value, so Note keeps its second '=', the
    // semicolon and the hash, and Quoted keeps its quotes. Blanks around that '=' are dropped, as
    // systemdb shows. Backslashes are not read as escapes: "\\new" stays a folder name and does
    // not become a line break.
    const QList<std::tuple<QString, QString, QString>> cases = {
        {"Options", "DBName", "C:\\NETDATA\\KELVANE\\SHIP.MDB"},
        {"options", "dbname", "C:\\NETDATA\\KELVANE\\SHIP.MDB"},
        {"Options", "SystemDB", "C:\\NETDATA\\KELVANE\\SYSTEM.MDW"},
        {"Options", "SchedulePath", "\\\\fileserver\\new\\schedules"},
        {"Options", "Carriers", "UPS,FedEx, Roadway"},
        {"Options", "Note", "key=value; # not a comment"},
        {"Options", "Quoted", "\"C:\\Program Files\\Kelvane\""},
        {"Options", "Empty", ""},
        {"Options", "Absent", "default"},
        {"ColWidths", "Shipments-Parts/Box", "1154.835"},
        {"COLWIDTHS", "shipments-parts/box", "1154.835"},
    };
    for (const auto& [section, key, expected] : cases) {
        SCOPED_TRACE(qPrintable(section + " / " + key));
        // The default comes back only for a key that is not there. Empty is present without a
        // value and so gives an empty text.
        EXPECT_EQ(ReadSetting(Kelvane, section, key, "default"), expected);
    }
    CKelvaneOptions options;
    EXPECT_EQ(options.DatabaseName(), "C:\\NETDATA\\KELVANE\\SHIP.MDB");
    EXPECT_EQ(options.SystemDatabase(), "C:\\NETDATA\\KELVANE\\SYSTEM.MDW");
}

TEST_F(SettingsFileFormTest, WritingChangesOnlyTheLinesOfTheChangedSettings)
{
    WriteRawSettingsFile(Kelvane, HandWritten);

    // The key matches the existing systemdb line, which keeps its own spelling and the blanks
    // around '='; only the value changes.
    WriteSetting(Kelvane, "Options", "SYSTEMDB", "D:\\KELVANE\\SYSTEM.MDW");
    WriteSettings(Kelvane, "options", {{"UserName", "jdoe"}, {"Carriers", "UPS,DHL"}});
    DeleteSection(Kelvane, "ColWidths");

    // The expected file is made by editing a copy of the original, so any other byte that changed
    // would fail the comparison.
    QByteArray expected = HandWritten;
    expected.replace("systemdb = C:\\NETDATA\\KELVANE\\SYSTEM.MDW", "systemdb = D:\\KELVANE\\SYSTEM.MDW");
    expected.replace("Carriers=UPS,FedEx, Roadway", "Carriers=UPS,DHL");
    // A new key goes after the last setting of its section, ahead of the blank line, and takes on
    // the file's CRLF line ends.
    expected.replace("Empty=\r\n", "Empty=\r\nUserName=jdoe\r\n");
    // Deleting the last section also removes the blank line before it and the comment after its
    // settings, so the file ends with the UserName line.
    expected.chop(QByteArray("\r\n[colwidths]\r\nShipments-Parts/Box=1154.835\r\n# the end\r\n").size());
    EXPECT_EQ(RawSettingsFile(Kelvane), expected);
}

TEST_F(SettingsFileFormTest, WhatTheStoreWritesStandsInTheFileAsItIs)
{
    WriteSetting(Kelvane, "Options", "DBName", "C:\\NETDATA\\KELVANE\\SHIP.MDB");
    WriteSetting(Kelvane, "Options", "Carriers", "a,b");
    WriteSetting(Kelvane, "Options", "UserPW", "sealed1:bm9uY2UgYW5kIHRleHQ=");
    WriteSetting(Kelvane, "ColWidths", "Mold Report-Job #", "1154.835");
    WriteSetting(Tarvelo, "Column Widths", "Column0", "720");

    // Commas, backslashes and a trailing '=' need no quotes or escapes, and names keep their
    // blanks and '#'. In a file the store begins itself, lines end in a plain LF and a blank line
    // separates the sections.
    EXPECT_EQ(RawSettingsFile(Kelvane), "[Options]\n"
                                        "DBName=C:\\NETDATA\\KELVANE\\SHIP.MDB\n"
                                        "Carriers=a,b\n"
                                        "UserPW=sealed1:bm9uY2UgYW5kIHRleHQ=\n"
                                        "\n"
                                        "[ColWidths]\n"
                                        "Mold Report-Job #=1154.835\n");
    EXPECT_EQ(RawSettingsFile(Tarvelo), "[Column Widths]\nColumn0=720\n");
}

TEST_F(SettingsFileFormTest, NamesMatchWithoutRegardToCaseForEveryLetter)
{
    WriteSetting(Kelvane, "Options", "DBName", "/srv/first.db");
    WriteSetting(Kelvane, "OPTIONS", "dbname", "/srv/second.db");
    // Accented letters must match across case as well, which a comparison limited to ASCII would
    // miss.
    WriteSetting(Tarvelo, "Société Générale", "Ärger", "1");
    WriteSetting(Tarvelo, "SOCIÉTÉ GÉNÉRALE", "ärger", "2");

    EXPECT_EQ(ReadSetting(Kelvane, "options", "DBNAME"), "/srv/second.db");
    // The second write replaces the value in place, and the names keep the spelling of the first
    // write.
    EXPECT_EQ(RawSettingsFile(Kelvane), "[Options]\nDBName=/srv/second.db\n");
    EXPECT_EQ(ReadSetting(Tarvelo, "société générale", "ÄRGER"), "2");

    DeleteSection(Tarvelo, "société GÉNÉRALE");
    // RawSettingsFile gives empty bytes for a missing file too, so this holds whether the file is
    // emptied or removed.
    EXPECT_EQ(RawSettingsFile(Tarvelo), "");
}

TEST_F(SettingsFileFormTest, AFileInAWindowsCodePageKeepsItsBytes)
{
    // The byte C9 is É in Latin-1, but followed by an ordinary letter it is not valid UTF-8, so
    // the file can't be read as UTF-8.
    const QByteArray latin1 = "[Options]\nCustomer=SOCI\xC9T\xC9 G\xC9N\xC9RALE\n";
    WriteRawSettingsFile(Kelvane, latin1);

    EXPECT_EQ(ReadSetting(Kelvane, "Options", "Customer"), "SOCIÉTÉ GÉNÉRALE");
    WriteSetting(Kelvane, "Options", "UserName", "jdoe");
    // The write adds one line and leaves the Customer bytes alone; converting the file to UTF-8
    // would change them.
    EXPECT_EQ(RawSettingsFile(Kelvane), latin1 + "UserName=jdoe\n");
}

// What the earlier store did: its own escaping of '%', '/' and '\' in names, then QSettings.
void WriteAsTheEarlierStore(const QString& application, const QString& section, const QString& key,
                            const QString& value)
{
    const auto escaped = [](QString name) {
        // '%' must be replaced first because the other replacements bring in new ones. "Parts/Box"
        // becomes "Parts%2FBox"; in the opposite order it would end up as "Parts%252FBox".
        return name.replace(u'%', "%25").replace(u'/', "%2F").replace(u'\\', "%5C");
    };
    QSettings store(SettingsFilePath(application), QSettings::IniFormat);
    // QSettings takes the bare '/' as the boundary between group and key, which is why a slash
    // inside a name has to be escaped.
    store.setValue(escaped(section) + u'/' + escaped(key), value);
    // Forces the text out to the file now, so that the status covers the write and the next call
    // finds the setting there.
    store.sync();
    ASSERT_EQ(store.status(), QSettings::NoError);
}

TEST_F(SettingsFileFormTest, FilesTheEarlierStoreWroteReadTheSameAndStaySoWhenWritten)
{
    // Several entries are chosen to collide with the QSettings form: "General" is a group name it
    // treats specially, "@Variant(0)" looks like its notation for typed values, and "a%2Fb"
    // already looks escaped.
    const QList<std::tuple<QString, QString, QString>> settings = {
        {"View", "ToolBar", "False"},
        {"Column Widths", "Column0", "1154.835"},
        {"Highlight Line", "Highlight", "True"},
        {"Options", "DBName", "C:\\NETDATA\\KELVANE\\SHIP.MDB"},
        {"Options", "SchedulePath", "\\\\fileserver\\new\\schedules"},
        {"Options", "UserPW", "sealed1:bm9uY2UgYW5kIHRleHQ="},
        {"Options", "Empty", ""},
        {"ColWidths", "Mold Report-Job #", "720"},
        {"ColWidths", "Shipments-Parts/Box", "a, b, c"},
        {"General", "Key", "@Variant(0)"},
        {"a%2Fb", "b\\c", "key=value; # not a comment"},
        {"[Brackets]", "= ; # \"quoted\"", "\"quoted\""},
        {" padded ", " key ", "  leading and trailing blanks  "},
        {"Ünïcödé ☃", "日本", "Ünïcödé ☃"},
    };
    for (const auto& [section, key, value] : settings)
        WriteAsTheEarlierStore(Kelvane, section, key, value);
    const QByteArray earlier = RawSettingsFile(Kelvane);
    // Confirms that the file really is in the QSettings form, with %20 for blanks and doubled
    // backslashes. Otherwise the reads below would say nothing about that form.
    ASSERT_TRUE(earlier.contains("[Column%20Widths]")) << earlier.toStdString();
    ASSERT_TRUE(earlier.contains("C:\\\\NETDATA")) << earlier.toStdString();

    // The first pass reads the file as QSettings left it, the second after the store has written
    // to it. UserName is not in the list, so every expected value stays the same.
    for (const bool written : {false, true}) {
        if (written)
            WriteSetting(Kelvane, "Options", "UserName", "jdoe");
        for (const auto& [section, key, value] : settings) {
            SCOPED_TRACE(qPrintable((written ? "after a write: " : "") + section + " / " + key));
            EXPECT_EQ(ReadSetting(Kelvane, section, key, "absent"), value);
        }
    }
}

// Texts made of the characters that mean something to one of the forms, in a fixed series.
TEST_F(SettingsFileFormTest, EveryTextAndNameReadsBackExactly)
{
    // Joined pieces can also form sequences that look like escapes, such as a backslash before a
    // quote. The zero character is built from QChar because a plain literal would end at it.
    const QStringList pieces = {"\\", "\"", "'", "@", "@@", "%", "%25", "%2F", "%U00E9", ",", ";", "=",
                                "#", "[", "]", " ", "\t", "\n", "\r", QString(QChar(0)), "a", "Z", "é",
                                "☃", "(", ")", "@Text(", "General", "\\x", "\\n"};
    // The fixed seed and the plain remainder give the same texts on every run, so a failing round
    // can be repeated.
    std::mt19937 random(19);
    // The limit counts pieces, not characters: text(4) joins 0 to 4 pieces, each of which may be
    // several characters long.
    const auto text = [&](int most) {
        QString made;
        for (int count = int(random() % unsigned(most + 1)); count > 0; --count)
            made += pieces[int(random() % unsigned(pieces.size()))];
        return made;
    };
    for (int round = 0; round < 3000; ++round) {
        QString section = text(4);
        QString key = text(4);
        const QString value = text(6);
        // Names are kept from being empty, while the value may well be.
        if (section.isEmpty())
            section = "s";
        if (key.isEmpty())
            key = "k";
        SCOPED_TRACE(qPrintable(QStringLiteral("[%1] %2 = %3").arg(section, key, value)));
        // Starting from a document with a setting of its own shows whether an odd name or value
        // spills into its neighbours.
        IniDocument document = IniDocument::parse("[Other]\nk=1\n");
        document.setValue(section, key, value);
        const QByteArray bytes = document.bytes();
        // Parsing the bytes afresh tests the written form, not what the first document still holds
        // in memory.
        const IniDocument read = IniDocument::parse(bytes);
        ASSERT_EQ(read.damagedLine(), 0) << bytes.toStdString();
        ASSERT_EQ(read.value(section, key), value) << bytes.toStdString();
        // If the names match the neighbour's, ignoring case, the new value has rightly replaced
        // its "1", so that check is skipped.
        if (section.compare("Other", Qt::CaseInsensitive) != 0 || key.compare("k", Qt::CaseInsensitive) != 0) {
            ASSERT_EQ(read.value("Other", "k"), "1") << bytes.toStdString();
        }
    }
}

} // namespace
