/*
 * Holds the fixed choices of the settings selects and converts them for QML. Each choice pairs a
 * value, which the select compares and reports, with a label, which it displays. The tables are
 * plain functions in SettingsOptionTables; the SettingsOptions singleton passes each one through
 * toVariantList, whose maps SettingsSelectModel turns back into options.
 */
#include "settings/settings_options.h"

#include <QVariantMap>

namespace vesko {

// Apart from "Default", each language is labelled in that language, so its speakers can find it
// whatever the display language is.
QList<SettingsSelectOption> SettingsOptionTables::displayLanguage()
{
    return {
        { QStringLiteral("default"), QStringLiteral("Default") },
        { QStringLiteral("en"), QStringLiteral("English (US)") },
        { QStringLiteral("es"), QStringLiteral("Español") },
        { QStringLiteral("fr"), QStringLiteral("Français") },
        { QStringLiteral("de"), QStringLiteral("Deutsch") },
        { QStringLiteral("ja"), QStringLiteral("日本語") },
        { QStringLiteral("zh"), QStringLiteral("中文") },
    };
}

// Shares its language codes with displayLanguage, but the first choice is "auto", not "default",
// so the two tables are not interchangeable.
QList<SettingsSelectOption> SettingsOptionTables::summarizationLanguage()
{
    return {
        { QStringLiteral("auto"), QStringLiteral("Auto (detect based on input language)") },
        { QStringLiteral("en"), QStringLiteral("English") },
        { QStringLiteral("es"), QStringLiteral("Spanish (Español)") },
        { QStringLiteral("fr"), QStringLiteral("French (Français)") },
        { QStringLiteral("de"), QStringLiteral("German (Deutsch)") },
        { QStringLiteral("ja"), QStringLiteral("Japanese (日本語)") },
        { QStringLiteral("zh"), QStringLiteral("Chinese (简体中文)") },
    };
}

// Values have the form provider/model. A label can be reworded freely, but a changed value no
// longer matches a selection made with the old one.
QList<SettingsSelectOption> SettingsOptionTables::summarizationModel()
{
    return {
        { QStringLiteral("google/gemini-2.5-flash"), QStringLiteral("Google Gemini 2.5 Flash") },
        { QStringLiteral("google/gemini-2.5-pro"), QStringLiteral("Google Gemini 2.5 Pro") },
        { QStringLiteral("openai/gpt-4o-mini"), QStringLiteral("OpenAI GPT-4o Mini") },
        { QStringLiteral("openai/gpt-4o"), QStringLiteral("OpenAI GPT-4o") },
        { QStringLiteral("meta-llama/llama-3.3-70b-instruct"),
          QStringLiteral("Meta Llama 3.3 70B") },
        { QStringLiteral("qwen/qwen-2.5-72b-instruct"), QStringLiteral("Qwen 2.5 72B") },
    };
}

QList<SettingsSelectOption> SettingsOptionTables::voiceIsolation()
{
    return {
        { QStringLiteral("aggressive"), QStringLiteral("Aggressive (Coffee shops & street)") },
        { QStringLiteral("standard"), QStringLiteral("Standard (Conference rooms)") },
        { QStringLiteral("studio"), QStringLiteral("Studio (Quiet room)") },
    };
}

// The keys must stay "value" and "label", the ones setOptionsValue looks up; under another key the
// text would arrive empty. The choice en/English becomes { value: "en", label: "English" }.
QVariantList SettingsOptions::toVariantList(const QList<SettingsSelectOption> &options)
{
    QVariantList list;
    list.reserve(options.size());
    for (const SettingsSelectOption &option : options)
        list.append(QVariantMap { { QStringLiteral("value"), option.value },
                                  { QStringLiteral("label"), option.label } });
    return list;
}

// Builds a new list on each call. The contents never vary at run time, which is why the property
// can be CONSTANT.
QVariantList SettingsOptions::displayLanguage() const
{
    return toVariantList(SettingsOptionTables::displayLanguage());
}

QVariantList SettingsOptions::summarizationLanguage() const
{
    return toVariantList(SettingsOptionTables::summarizationLanguage());
}

QVariantList SettingsOptions::summarizationModel() const
{
    return toVariantList(SettingsOptionTables::summarizationModel());
}

QVariantList SettingsOptions::voiceIsolation() const
{
    return toVariantList(SettingsOptionTables::voiceIsolation());
}

} // namespace vesko
