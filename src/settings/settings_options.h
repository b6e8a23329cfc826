#pragma once

#include "settings/settings_select_model.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// The fixed choices of the settings selects, in display order.
namespace SettingsOptionTables {
QList<SettingsSelectOption> displayLanguage();
QList<SettingsSelectOption> summarizationLanguage();
QList<SettingsSelectOption> summarizationModel();
QList<SettingsSelectOption> voiceIsolation();
} // namespace SettingsOptionTables

// The same tables for the views, as lists of {value, label} for SettingsSelect's `options`.
class SettingsOptions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QVariantList displayLanguage READ displayLanguage CONSTANT)
    Q_PROPERTY(QVariantList summarizationLanguage READ summarizationLanguage CONSTANT)
    Q_PROPERTY(QVariantList summarizationModel READ summarizationModel CONSTANT)
    Q_PROPERTY(QVariantList voiceIsolation READ voiceIsolation CONSTANT)

public:
    using QObject::QObject;

    static QVariantList toVariantList(const QList<SettingsSelectOption> &options);

    QVariantList displayLanguage() const;
    QVariantList summarizationLanguage() const;
    QVariantList summarizationModel() const;
    QVariantList voiceIsolation() const;
};

} // namespace vesko
