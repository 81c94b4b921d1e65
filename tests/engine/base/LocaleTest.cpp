/*
 * Exercises the process-wide table that maps text keys to localized strings. The tests reach it
 * through free functions, so they all share one table, and the fixture rebuilds it before each
 * test. GetLocaleText is both lookup and insertion while the table exists, so HasLocaleText has to
 * be asked before it to see whether a key was really missing.
 */
#include "engine/base/Locale.h"

#include <gtest/gtest.h>

namespace {

class LocaleTable : public ::testing::Test {
protected:
    // each test starts from the process-start state
    void SetUp() override {
        // Drops whatever the previous test left, so no keys carry over. ClearAndDestroy leaves no
        // table at all, so this also runs with nothing to destroy.
        DestroyLocaleTable();
        CreateLocaleTable();
    }
};

TEST_F(LocaleTable, DefaultsBeforeAnyScript) {
    for (const char16_t* key : {u"Ok", u"Cancel", u"Yes", u"No", u"Ignore", u"Abort", u"Help", u"Information",
                                u"Warning", u"Error", u"Player"})
        EXPECT_EQ(GetLocaleText(cString(key)), key);
}

TEST_F(LocaleTable, MissingKeyIsInsertedEmpty) {
    const cString key(u"NeedMoreWorkers");
    EXPECT_FALSE(HasLocaleText(key));
    EXPECT_TRUE(GetLocaleText(key).IsEmpty());
    EXPECT_TRUE(HasLocaleText(key));
    SetLocaleText(key, cString(u"More workers!"));
    EXPECT_EQ(GetLocaleText(key), u"More workers!");
}

TEST_F(LocaleTable, KeysAreCaseSensitive) {
    SetLocaleText(cString(u"ok"), cString(u"lower"));
    EXPECT_EQ(GetLocaleText(cString(u"Ok")), u"Ok");
    EXPECT_EQ(GetLocaleText(cString(u"ok")), u"lower");
}

TEST_F(LocaleTable, SwitchKeepsKeysTheNewLocaleLacks) {
    // first locale
    SetLocaleText(cString(u"Hello"), cString(u"Hallo"));
    SetLocaleText(cString(u"OnlyFirst"), cString(u"Nur hier"));
    // second locale overwrites what it defines
    SetLocaleText(cString(u"Hello"), cString(u"Hello"));
    EXPECT_EQ(GetLocaleText(cString(u"Hello")), u"Hello");
    EXPECT_EQ(GetLocaleText(cString(u"OnlyFirst")), u"Nur hier");
}

TEST_F(LocaleTable, ReferenceStaysValidAcrossInsertions) {
    const cString& ok = GetLocaleText(cString(u"Ok"));
    // A thousand new keys force the container to grow; storage that moved its elements would leave
    // the reference dangling.
    for (int i = 0; i < 1000; ++i)
        SetLocaleText(IntToString(i), cString(u"x"));
    EXPECT_EQ(ok, u"Ok");
}

TEST_F(LocaleTable, ClearAndDestroy) {
    ClearLocaleTable();
    EXPECT_FALSE(HasLocaleText(cString(u"Ok")));
    DestroyLocaleTable();
    // Without a table a lookup still returns an empty text but inserts nothing, as the next check
    // shows.
    EXPECT_TRUE(GetLocaleText(cString(u"Ok")).IsEmpty());
    EXPECT_FALSE(HasLocaleText(cString(u"Ok")));
    SetLocaleText(cString(u"Ok"), cString(u"ignored")); // no table: nothing happens
    EXPECT_FALSE(HasLocaleText(cString(u"Ok")));
}

} // namespace
