// The web engine's half of the note editor, built as a module of its own that EditorWebEngine
// opens when the first editor appears: linking the engine into the application would load it
// (a few dozen megabytes of libraries) into every start, also of a window that never shows a
// note's editor. The module knows nothing of the application; what the profile admits is
// handed in.
#include <QQuickWebEngineProfile>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

namespace {

using Admits = bool (*)(const QUrl &);

// Admits what `admits` allows and nothing else.
class EditorRequestInterceptor : public QWebEngineUrlRequestInterceptor
{
public:
    EditorRequestInterceptor(Admits admits, QObject *parent)
        : QWebEngineUrlRequestInterceptor(parent)
        , m_admits(admits)
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        info.block(!m_admits(info.requestUrl()));
    }

private:
    Admits m_admits;
};

} // namespace

// An off-the-record profile (nothing of the page reaches the disk) whose every request passes
// `admits` first; owned by `parent`.
extern "C" Q_DECL_EXPORT QObject *vesko_make_editor_profile(QObject *parent, Admits admits)
{
    if (!admits)
        return nullptr;
    auto *profile = new QQuickWebEngineProfile(parent);
    profile->setOffTheRecord(true);
    profile->setHttpCacheType(QQuickWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::NoPersistentCookies);
    profile->setSpellCheckEnabled(false);
    profile->setUrlRequestInterceptor(new EditorRequestInterceptor(admits, profile));
    return profile;
}
