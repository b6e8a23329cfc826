#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace vesko {

class MeetingCoordinator;

// The floating card's panel as the coordinator sees it: shown, laid out, hidden. The card's
// window itself belongs to the recorder controls, which install it through setPanelFactory;
// until then the panel is a bare record of its visibility.
class MeetingCardPanel
{
public:
    virtual ~MeetingCardPanel() = default;
    virtual bool isVisible() const { return m_visible; }
    virtual void orderFront() { m_visible = true; }
    virtual void orderOut() { m_visible = false; }
    // Fits the panel to its content; `reset` puts it back in its home corner.
    virtual void layout(bool reset) { m_lastLayoutReset = reset; }
    bool lastLayoutReset() const { return m_lastLayoutReset; }

private:
    bool m_visible = false;
    bool m_lastLayoutReset = false;
};

class MeetingCardWindowController
{
public:
    using PanelFactory = std::function<std::unique_ptr<MeetingCardPanel>(MeetingCoordinator *)>;

    explicit MeetingCardWindowController(MeetingCoordinator *coordinator)
        : m_coordinator(coordinator)
    {
    }

    MeetingCoordinator *coordinator() const { return m_coordinator; }
    MeetingCardPanel *panel() const { return m_panel.get(); }

    MeetingCardPanel *makePanel()
    {
        m_panel = s_factory() ? s_factory()(m_coordinator) : std::make_unique<MeetingCardPanel>();
        return m_panel.get();
    }
    void layout(bool reset)
    {
        if (m_panel)
            m_panel->layout(reset);
    }

    static void setPanelFactory(PanelFactory factory) { s_factory() = std::move(factory); }

private:
    static PanelFactory &s_factory()
    {
        static PanelFactory factory;
        return factory;
    }

    MeetingCoordinator *m_coordinator;
    std::unique_ptr<MeetingCardPanel> m_panel;
};

} // namespace vesko
