// The "browser" child view: a WebKitWebView placed over the window's surface
// at the window-coordinate rectangle it was given, driven through the table's
// web entries and reporting to its listener. Pages come over HTTP from the
// catalogue server; real input comes from xdotool.
#include <gtest/gtest.h>

#include "catalogue_server_process.h"
#include "drivers/gtk/gtk_driver.h"
#include "drivers/gtk/internal.h"
#include "drivers/gtk/web_views.h"
#include "temp_folder.h"
#include "x_session.h"

#include <gdk/gdkx.h>
#include <webkit2/webkit2.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <thread>

namespace tv::gtk::test {
namespace {

const drv::Driver& D() {
    return *drv::gtk_driver();
}
// An empty event sink handed to the driver's init; these tests read what the view does through its
// web listener, not through window events.
const drv::EventSink g_sink{};

// --- The display and the pages ------------------------------------------------------

XSession* g_session = nullptr;
// Set by TestDisplay::SetUp when something it needs does not start. A non-empty value makes every
// test skip with it as the reason, and keeps TearDown from shutting down a driver that was never
// started.
std::string g_skip;
tv::testing::TempFolder* g_content = nullptr; // the server's content folder
tv::testing::CatalogueServerProcess* g_server = nullptr;

// Global environment that brings up, in order, the content folder, the HTTP server on it, the X
// session, the driver and the web view kind. It stops at the first failure and leaves the reason
// in g_skip.
class TestDisplay : public ::testing::Environment {
public:
    void SetUp() override {
        // The web process's sandbox needs user namespaces that build machines
        // and containers often lack; these tests load only their own pages.
        ::setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
        ::setenv("NO_AT_BRIDGE", "1", 1);
        ::setenv("GTK_A11Y", "none", 1);
        // Scroll bars that take room, so the page can tell whether it has them.
        ::setenv("GTK_OVERLAY_SCROLLING", "0", 1);
        // The folder gets api/ and package/ index pages before the server is started on it; test
        // pages are later added under package/ by page().
        g_content = new tv::testing::TempFolder;
        g_content->write("api/index.html", "");
        g_content->write("package/index.html", "");
        g_server = new tv::testing::CatalogueServerProcess(
            {g_content->path().string(), (g_content->path() / "requests.log").string(), {}});
        // On this early return g_session stays null; TearDown deletes it anyway, which does
        // nothing on a null pointer.
        if (!g_server->ok()) {
            g_skip = "the catalogue server did not start: " + g_server->error();
            return;
        }
        g_session = new XSession;
        // start is handed the address of g_skip, so the reason for a failure comes back there and
        // is not set again here.
        if (!g_session->start(false, &g_skip))
            return;
        if (!D().init(&g_sink)) {
            g_skip = "the gtk driver did not start on the test display";
            return;
        }
        // Registered only once the driver is up, so every test that is not skipped can ask
        // create_child_view for a "browser" view.
        register_web_views();
    }
    // Runs once, after every test. The driver is shut down only if SetUp got all the way through,
    // and the server is killed before it is deleted.
    void TearDown() override {
        if (g_skip.empty())
            D().shutdown();
        delete g_session;
        // WebKit's network process outlives the views and keeps its connections
        // to the server open, which a stopping server would wait out (seconds).
        if (g_server->ok())
            ::kill(g_server->pid(), SIGKILL);
        delete g_server;
        delete g_content;
    }
};
// Registering during static initialisation makes gtest run TestDisplay::SetUp once before any test
// and TearDown after all of them; gtest owns the environment object.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new TestDisplay);

// Runs the driver's loop until done holds or timeout_ms passes. done is checked after each
// dispatch and before the clock, so a condition that is already true returns after one round, and
// the last round before the deadline still gets its check. A 300 ms wait with nothing arriving
// takes about 15 rounds of 20 ms.
bool pump_until(const std::function<bool()>& done, int timeout_ms = 10000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        D().dispatch_events();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        // Sleeping on the driver's event fd wakes the loop as soon as there is something to
        // dispatch; the 20 ms cap keeps it turning when nothing arrives, so done and the deadline
        // are still rechecked.
        pollfd p{D().event_fd(), POLLIN, 0};
        ::poll(&p, 1, 20);
    }
}

// The condition never holds, so pump_until always runs out its full timeout while dispatching
// events.
void pump_for(int ms) {
    pump_until([] { return false; }, ms);
}

// Runs an X client (xdotool, import) with a 10 s limit, dispatching the driver's events while it
// waits; tests compare the result with 0.
int run_x(const std::vector<std::string>& argv) {
    return run(argv, nullptr, 10000, [] { D().dispatch_events(); });
}

// Puts a page on the server; returns its address.
std::wstring page(const std::string& name, const std::string& html) {
    // The file goes under package/ in the content folder, and the address is the server's
    // package_base joined with the same name, so a name with a folder part keeps it in both.
    g_content->write("package/" + name, html);
    return to_wide((g_server->package_base() + "/" + name).c_str());
}

// A loopback port: closed (connections are refused), or listening without
// ever answering (a load waits on it until it is replaced).
struct Port {
    // The socket, or -1 once closed.
    int fd = -1;
    // The bound port, or 0 if bind or getsockname failed.
    int number = 0;
    // Binding to port 0 lets the kernel pick a free loopback port, which getsockname reads back. A
    // listening port with a backlog of 8 that is never accepted from still completes connections,
    // so a load sits waiting. A closed port has nothing behind it, so a connection is refused.
    explicit Port(bool listening) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), len) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            number = ntohs(a.sin_port);
        if (listening)
            ::listen(fd, 8);
        else
            close();
    }
    // The destructor releases a listening socket; a closed port has nothing left to release.
    ~Port() { close(); }
    // Safe to call twice: fd is reset to -1, so the second call does nothing.
    void close() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    std::wstring url() const { return L"http://127.0.0.1:" + std::to_wstring(number); }
};

// --- What the view reported -------------------------------------------------------------

struct Reports {
    // A load_finished report. The defaulted == lets EXPECT_EQ compare whole vectors, and PrintTo
    // makes failures print as {url, failed}.
    struct Load {
        std::wstring url;
        bool failed;
        bool operator==(const Load&) const = default;
        friend void PrintTo(const Load& l, std::ostream* os) {
            *os << "{" << to_utf8(l.url.c_str()) << (l.failed ? ", failed}" : "}");
        }
    };
    // A script_error report, with the message, script address and position as the listener
    // received them.
    struct Error {
        std::wstring message, url;
        int line, column;
    };
    std::vector<Load> loads;
    std::vector<std::wstring> new_windows, status;
    std::vector<Error> errors;
    std::vector<std::pair<drv::ScriptDialog, std::wstring>> dialogs;
    // Returned to the view from script_dialog. True means the listener takes the dialog, and the
    // page then gets alert returning, confirm false and prompt null. False leaves WebKit to show
    // its own dialog.
    bool take_dialogs = true;
    std::vector<std::pair<int, int>> menus; // right clicks the host was asked about
    // Returned from context_menu: true means the host takes the right click and WebKit shows no
    // menu.
    bool take_menus = false;
    // Runs inside the script_error callback, so a test can act, for example destroy the view,
    // while the view is still reporting.
    std::function<void()> on_error; // run after an error is recorded
    // Lets a test check which thread the listener was called on.
    std::thread::id load_thread;    // where the last load was reported
};

// Builds a listener whose plain function callbacks get r back as their context. Each callback
// appends what it was given to its vector in r. The Reports must outlive the view's use of the
// listener, which the fixture ensures by owning both.
drv::WebListener listener_for(Reports* r) {
    drv::WebListener l;
    l.context = r;
    // The url is copied into a wstring, so the report stays valid after the callback returns.
    l.load_finished = [](void* c, const wchar_t* url, bool failed) {
        static_cast<Reports*>(c)->loads.push_back({url, failed});
        static_cast<Reports*>(c)->load_thread = std::this_thread::get_id();
    };
    l.new_window = [](void* c, const wchar_t* url) {
        static_cast<Reports*>(c)->new_windows.push_back(url);
    };
    l.status_text = [](void* c, const wchar_t* text) {
        static_cast<Reports*>(c)->status.push_back(text);
    };
    l.script_error = [](void* c, const wchar_t* message, const wchar_t* url, int line, int column) {
        auto* r = static_cast<Reports*>(c);
        r->errors.push_back({message, url, line, column});
        if (r->on_error)
            r->on_error();
    };
    l.script_dialog = [](void* c, drv::ScriptDialog kind, const wchar_t* message) {
        auto* r = static_cast<Reports*>(c);
        r->dialogs.emplace_back(kind, message);
        // The answer goes back to the view: whether the listener took the dialog.
        return r->take_dialogs;
    };
    l.context_menu = [](void* c, int x, int y) {
        auto* r = static_cast<Reports*>(c);
        r->menus.emplace_back(x, y);
        // The answer goes back to the view: whether the host took the right click.
        return r->take_menus;
    };
    return l;
}

// --- The fixture ---------------------------------------------------------------------------

class GtkWebView : public ::testing::Test {
protected:
    // Rectangles are left, top, right, bottom. The window covers 50,40 to 450,340 on the screen,
    // 400 by 300, and the view fills it.
    static constexpr drv::Rect kWindow{50, 40, 450, 340};
    static constexpr drv::Rect kView{0, 0, 400, 300}; // in the window

    // Skips before touching the driver when the environment failed. Otherwise it makes the window,
    // presents a solid fill over all of it, and shows it. Only then does it place the browser view
    // at kView and attach the listener, so reports_ only records what follows setup.
    void SetUp() override {
        if (!g_skip.empty())
            GTEST_SKIP() << g_skip;
        const int width = kWindow.right - kWindow.left, height = kWindow.bottom - kWindow.top;
        window_ = D().create_window(1, kWindow, true, false);
        // One 32-bit pixel per point, so the stride passed below is width * 4 = 1600 bytes. This
        // fill is what the screenshot test expects outside the view.
        std::vector<std::uint32_t> px(std::size_t(width) * height, 0xFF000080);
        D().present(window_, reinterpret_cast<const std::uint8_t*>(px.data()), width * 4, width,
                    height, {0, 0, width, height});
        D().show_window(window_, true, true);
        view_ = D().create_child_view(window_, "browser", kView);
        // A fatal failure here ends SetUp, and gtest then skips the test body.
        ASSERT_NE(view_, 0u);
        listener_ = listener_for(&reports_);
        D().web_set_listener(view_, &listener_);
    }
    // Destroys the view before its window, then dispatches for 50 ms so work queued by the
    // destruction is handled before the next test begins.
    void TearDown() override {
        D().destroy_child_view(view_);
        if (window_)
            D().destroy_window(window_);
        pump_for(50);
    }

    // The child-view handle is the GtkWidget pointer itself, and GObject's cast checks that the
    // "browser" kind made a WebKitWebView.
    WebKitWebView* web() const { return WEBKIT_WEB_VIEW(reinterpret_cast<GtkWidget*>(view_)); }

    // Navigates and waits for the load's report.
    void load(const std::wstring& url) {
        // Counting the reports first means a report left over from an earlier load cannot end the
        // wait. A failed ASSERT returns only from this helper, and the calling test goes on.
        std::size_t before = reports_.loads.size();
        D().web_navigate(view_, url.c_str());
        ASSERT_TRUE(pump_until([&] { return reports_.loads.size() > before; }))
            << "no report for the load";
    }

    // Runs script in the page; its value as text.
    std::string eval(const std::string& script) {
        // Result is shared between eval and the callback. The callback gets a heap copy of the
        // shared_ptr and owns it through unique_ptr. So Result stays alive even if the wait below
        // times out and eval returns before WebKit answers.
        struct Result {
            bool done = false;
            std::string value;
        };
        auto result = std::make_shared<Result>();
        webkit_web_view_evaluate_javascript(
            web(), script.c_str(), -1, nullptr, nullptr, nullptr,
            [](GObject* view, GAsyncResult* res, gpointer p) {
                std::unique_ptr<std::shared_ptr<Result>> r(
                    static_cast<std::shared_ptr<Result>*>(p));
                GError* error = nullptr;
                GObjectPtr<JSCValue> v(
                    webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), res, &error));
                if (v) {
                    // jsc_value_to_string gives JavaScript's own text for the value, so null comes
                    // back as "null" and 0 as "0". A script that throws gives "error: " followed
                    // by the message.
                    GMemPtr<char> s(jsc_value_to_string(v.get()));
                    (*r)->value = s.get();
                } else {
                    (*r)->value = std::string("error: ") + (error ? error->message : "");
                    g_clear_error(&error);
                }
                (*r)->done = true;
            },
            new std::shared_ptr<Result>(result));
        // EXPECT rather than ASSERT because the function returns a value; on a timeout it returns
        // the empty string.
        EXPECT_TRUE(pump_until([&] { return result->done; })) << script;
        return result->value;
    }

    // Where a point of the view is on the screen.
    std::pair<int, int> screen(int x, int y) const {
        // Adds the toplevel's origin in root coordinates to the view's offset in the window. If
        // the window sits at 50,40 as asked, view point 200,150 becomes screen point 250,190.
        int ox = 0, oy = 0;
        gdk_window_get_origin(gtk_widget_get_window(find_window(window_)->toplevel.get()), &ox,
                              &oy);
        return {ox + kView.left + x, oy + kView.top + y};
    }
    // Moves the pointer to the view point, then runs the given actions there in the same xdotool
    // call. An empty action list only moves it, which is how the status-text test hovers.
    void pointer(const std::vector<std::string>& action, int x, int y) {
        auto [sx, sy] = screen(x, y);
        std::vector<std::string> argv{"xdotool", "mousemove", std::to_string(sx),
                                      std::to_string(sy)};
        argv.insert(argv.end(), action.begin(), action.end());
        ASSERT_EQ(run_x(argv), 0);
    }

    drv::NativeWindow window_ = 0;
    std::uintptr_t view_ = 0;
    Reports reports_;
    drv::WebListener listener_;
};

// Counts every GTK toplevel in the process, shown or not. g_list_free frees only the list, not the
// windows.
int toplevel_count() {
    GList* all = gtk_window_list_toplevels();
    int n = int(g_list_length(all));
    g_list_free(all);
    return n;
}

// A popup menu on the screen (GTK shows one in a window of its own).
bool menu_shown() {
    bool shown = false;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
        shown |= gtk_widget_get_visible(GTK_WIDGET(l->data)) && child && GTK_IS_MENU(child);
    }
    g_list_free(all);
    return shown;
}

// WebKit shows its own script dialogs inside the view, as a child of it.
int visible_children(GtkWidget* view) {
    // forall also visits internal children. Each one adds 1 if visible and 0 if not.
    int n = 0;
    gtk_container_forall(
        GTK_CONTAINER(view),
        [](GtkWidget* w, gpointer count) {
            *static_cast<int*>(count) += gtk_widget_get_visible(w);
        },
        &n);
    return n;
}

// --- Loads --------------------------------------------------------------------------------

TEST_F(GtkWebView, LoadsAreReportedOnceWithTheirAddress) {
    // b.html is linked relatively, so clicking the link resolves to the same address page()
    // returns for b.
    std::wstring a = page("a.html", "<title>A</title><a id=next href='b.html'>next</a>");
    std::wstring b = page("b.html", "<title>B</title>");
    load(a);
    // The extra 300 ms gives a second report for the same load time to show up, if there were one.
    pump_for(300);
    EXPECT_EQ(reports_.loads, (std::vector<Reports::Load>{{a, false}}));
    EXPECT_EQ(eval("document.title"), "A");

    // The page's own navigation and a reload are loads too.
    eval("document.getElementById('next').click()");
    ASSERT_TRUE(pump_until([&] { return reports_.loads.size() == 2; }));
    D().web_reload(view_);
    ASSERT_TRUE(pump_until([&] { return reports_.loads.size() == 3; }));
    pump_for(300);
    // The reload is reported under b's address, since the page had already moved there.
    EXPECT_EQ(reports_.loads, (std::vector<Reports::Load>{{a, false}, {b, false}, {b, false}}));
    EXPECT_EQ(eval("document.title"), "B");
}

TEST_F(GtkWebView, UnreachableAddressFailsOnceAndShowsAnEmptyPage) {
    load(page("a.html", "<title>A</title><p>words</p>"));
    // A port with nothing behind it, so the connection is refused.
    Port closed(false);
    // Reported with the host's text, not WebKit's form of it (a trailing slash).
    std::wstring bad = closed.url();
    load(bad);
    pump_for(500);
    // Two reports: the good page and the refused one.
    ASSERT_EQ(reports_.loads.size(), 2u) << "the empty page that follows is no load of the host";
    EXPECT_EQ(reports_.loads[1], (Reports::Load{bad, true}));
    EXPECT_EQ(eval("document.title"), "");
    EXPECT_EQ(eval("document.body.innerText"), "")
        << "neither WebKit's error page nor the last page";

    // A reload tries the failed address again.
    D().web_reload(view_);
    ASSERT_TRUE(pump_until([&] { return reports_.loads.size() == 3; }));
    EXPECT_TRUE(reports_.loads[2].failed);
    // Only containment is checked for the reload: it is the view's own retry, not the host's text.
    EXPECT_NE(reports_.loads[2].url.find(bad), std::wstring::npos);
}

TEST_F(GtkWebView, MalformedAddressesFailWithTheHostsOwnText) {
    // An address with spaces, an unknown scheme and an unclosed host bracket; each must come back
    // as failed with the text exactly as given.
    for (const wchar_t* bad : {L"not a url", L"nosuchscheme://x/y", L"http://[bad"}) {
        reports_.loads.clear();
        load(bad);
        pump_for(200);
        EXPECT_EQ(reports_.loads, (std::vector<Reports::Load>{{bad, true}}));
    }
}

TEST_F(GtkWebView, ALoadReplacedByAnotherIsNotReported) {
    Port silent(true); // accepts the connection, never answers
    // Navigates without load(), since no report is expected for this one.
    D().web_navigate(view_, silent.url().c_str());
    pump_for(300);
    std::wstring a = page("a.html", "<title>A</title>");
    load(a);
    pump_for(300);
    // Only a is reported: the load left waiting on the silent port is dropped without a report.
    EXPECT_EQ(reports_.loads, (std::vector<Reports::Load>{{a, false}}));
}

// --- Windows, dialogs, errors ---------------------------------------------------------------

TEST_F(GtkWebView, NewWindowRequestsOpenNothingAndAreReportedOnce) {
    std::wstring a = page("a.html", "<title>A</title><a id=out href='target.html' "
                                    "target='_blank'>out</a>");
    load(a);
    // Counted after the load, so only a window opened by the clicks below could change it.
    int windows = toplevel_count();
    eval("document.getElementById('out').click()");
    // window.open gives null because no window is made; String() turns that into "null".
    EXPECT_EQ(eval("String(window.open('popup.html'))"), "null");
    pump_for(300);
    // Everything up to and including the last slash, for example ".../package/" from
    // ".../package/a.html", so the expected addresses are resolved against a.
    std::wstring folder = a.substr(0, a.rfind(L'/') + 1);
    EXPECT_EQ(reports_.new_windows,
              (std::vector<std::wstring>{folder + L"target.html", folder + L"popup.html"}));
    EXPECT_EQ(toplevel_count(), windows);
    EXPECT_EQ(eval("document.title"), "A") << "the view stays on its page";
    EXPECT_EQ(reports_.loads.size(), 1u);
}

TEST_F(GtkWebView, ScriptDialogsGoToTheListenerWhichMayTakeThem) {
    load(page("a.html", "<title>A</title>"));
    // The script's last expression is its value, so "after" shows the alert returned and the
    // script went on.
    EXPECT_EQ(eval("alert('hello'); 'after'"), "after");
    EXPECT_EQ(eval("String(confirm('sure?'))"), "false");
    EXPECT_EQ(eval("String(prompt('name?', 'x'))"), "null");
    using K = drv::ScriptDialog;
    EXPECT_EQ(reports_.dialogs,
              (std::vector<std::pair<K, std::wstring>>{
                  {K::alert, L"hello"}, {K::confirm, L"sure?"}, {K::prompt, L"name?"}}));
}

TEST_F(GtkWebView, UncaughtScriptErrorsAreReportedAndThePageRunsOn) {
    // The throw is on the fourth line of the page (title, <script>, onerror, throw), so the
    // reported line must be 4.
    std::wstring a =
        page("a.html", "<title>A</title>\n"
                       "<script>\n"
                       "  window.onerror = function (m, u, l, c) { seen = l + ':' + c; };\n"
                       "  throw new Error('boom');\n"
                       "</script>\n"
                       "<script>document.title = 'ran';</script>\n");
    load(a);
    ASSERT_TRUE(pump_until([&] { return !reports_.errors.empty(); }));
    const Reports::Error& e = reports_.errors[0];
    EXPECT_NE(e.message.find(L"boom"), std::wstring::npos) << to_utf8(e.message.c_str());
    EXPECT_EQ(e.url, a);
    EXPECT_EQ(e.line, 4);
    // seen is a global set by the page's own onerror, written as line:column.
    EXPECT_EQ(eval("seen"), std::to_string(e.line) + ":" + std::to_string(e.column))
        << "the page's own handler sees the same place";
    EXPECT_EQ(eval("document.title"), "ran") << "the next script still ran";

    // Later errors too, from timers and handlers.
    eval("setTimeout(function () { null.x; }, 0)");
    ASSERT_TRUE(pump_until([&] { return reports_.errors.size() == 2; }));
    EXPECT_NE(reports_.errors[1].message.find(L"TypeError"), std::wstring::npos);
}

TEST_F(GtkWebView, ScriptDialogsTheListenerDeclinesAreWebKitsOwn) {
    load(page("a.html", "<title>A</title>"));
    reports_.take_dialogs = false;
    // Checked before the alert, so the single visible child below can only be WebKit's dialog.
    EXPECT_EQ(visible_children(GTK_WIDGET(web())), 0);
    // The page waits for the dialog, so its script is not waited for here.
    webkit_web_view_evaluate_javascript(web(), "alert('hello')", -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
    // With the listener declining, WebKit shows its dialog as one visible child of the view, and
    // the listener was still asked once.
    EXPECT_TRUE(pump_until([&] { return visible_children(GTK_WIDGET(web())) == 1; }));
    EXPECT_EQ(reports_.dialogs.size(), 1u);
}

// --- Options ----------------------------------------------------------------------------

TEST_F(GtkWebView, WithoutScrollBarsThePageShowsNoneAndTheWheelDoesNotScrollIt) {
    load(page("tall.html", "<body style='margin:0'><div style='height:5000px'></div></body>"));
    // innerWidth includes a vertical scroll bar and clientWidth does not, so the difference is the
    // bar's width, 0 with no bar. GTK_OVERLAY_SCROLLING=0 in the environment makes the bar take
    // room.
    auto bar = [&] { return eval("window.innerWidth - document.documentElement.clientWidth"); };
    // Goes back to the top, then clicks button 5 (X's wheel-down button) three times in the middle
    // of the view and reads how far the page scrolled.
    auto wheel = [&] {
        eval("window.scrollTo(0, 0)");
        pointer({"click", "--repeat", "3", "5"}, 200, 150);
        pump_for(300);
        return eval("window.scrollY");
    };
    EXPECT_NE(bar(), "0") << "scroll bars by default";
    EXPECT_NE(wheel(), "0");

    // With the second option off, the page already shown must lose its bar; the pump waits for it
    // to relayout.
    D().web_set_options(view_, {true, false});
    EXPECT_TRUE(pump_until([&] { return bar() == "0"; })) << "the page shown loses its bar";
    EXPECT_EQ(wheel(), "0");
    load(page("tall2.html", "<body><div style='height:5000px'></div></body>"));
    EXPECT_EQ(bar(), "0") << "and so do later pages";
    EXPECT_EQ(wheel(), "0");

    // Turning the option back on brings the bar back and lets the wheel scroll again.
    D().web_set_options(view_, {true, true});
    EXPECT_TRUE(pump_until([&] { return bar() != "0"; }));
    EXPECT_NE(wheel(), "0");
}

TEST_F(GtkWebView, ContextMenusAreAskedOfTheHostOrTurnedOff) {
    // The page counts every contextmenu event it receives.
    load(page("a.html", "<body style='height:100%'><script>clicks = 0; document.addEventListener("
                        "'contextmenu', function () { ++clicks; });</script></body>"));
    // Button 3 is the right button.
    pointer({"click", "3"}, 200, 150);
    ASSERT_TRUE(pump_until(menu_shown)) << "a right click shows WebKit's menu by default";
    // Escape closes WebKit's menu so the next click starts with none shown.
    run_x({"xdotool", "key", "Escape"});
    ASSERT_TRUE(pump_until([] { return !menu_shown(); }));
    ASSERT_EQ(reports_.menus.size(), 1u) << "the host was asked";
    // Allowed 2 pixels either way, as the window may not sit exactly where it was asked.
    EXPECT_NEAR(reports_.menus[0].first, 200, 2) << "at the click, in view coordinates";
    EXPECT_NEAR(reports_.menus[0].second, 150, 2);

    reports_.take_menus = true; // the host takes the click
    pointer({"click", "3"}, 200, 150);
    EXPECT_TRUE(pump_until([&] { return reports_.menus.size() == 2; }));
    pump_for(300);
    // Waits a moment after the host was asked, to be sure no menu appears late.
    EXPECT_FALSE(menu_shown());

    reports_.take_menus = false;
    // With the first option off, the host is not asked and no menu appears, but the page still
    // gets the event. clicks reaches 3 because the two earlier right clicks reached the page too.
    D().web_set_options(view_, {false, true});
    pointer({"click", "3"}, 200, 150);
    EXPECT_TRUE(pump_until([&] { return eval("clicks") == "3"; })) << "the click reached the page";
    pump_for(300);
    EXPECT_FALSE(menu_shown());
}

// --- The pointer ------------------------------------------------------------------------

TEST_F(GtkWebView, StatusTextFollowsLinksUnderThePointer) {
    // The link covers view points 100..200 across and 100..150 down.
    std::wstring a = page("a.html", "<body style='margin:0'><a href='target.html' style='position:"
                                    "absolute;left:100px;top:100px;width:100px;height:50px;"
                                    "display:block'>link</a></body>");
    load(a);
    std::wstring target = a.substr(0, a.rfind(L'/') + 1) + L"target.html";
    // Starting off the link, so the next move enters it.
    pointer({}, 20, 20);
    pointer({}, 150, 120);
    ASSERT_TRUE(pump_until([&] { return reports_.status.size() == 1; }));
    pointer({}, 160, 130); // still on the link: nothing new
    pointer({}, 20, 20);
    ASSERT_TRUE(pump_until([&] { return reports_.status.size() == 2; }));
    pump_for(200);
    // The link's address on entering, then an empty string on leaving.
    EXPECT_EQ(reports_.status, (std::vector<std::wstring>{target, L""}));
}

// --- The view going, and bad input --------------------------------------------------------

TEST_F(GtkWebView, AViewDestroyedByItsListenerReportsNothingMore) {
    // A page that fails again and again; the listener drops the view at the first error.
    load(page("a.html", "<script>setInterval(function () { throw new Error('again'); }, 20);"
                        "</script>"));
    // The handle is copied into its own variable, so the callback destroys this view whatever
    // happens to view_.
    std::uintptr_t gone = view_;
    reports_.on_error = [&] { D().destroy_child_view(gone); };
    ASSERT_TRUE(pump_until([&] { return !reports_.errors.empty(); }));
    // The page throws every 20 ms, so 400 ms more would bring many more errors if the destroyed
    // view still reported.
    pump_for(400);
    EXPECT_EQ(reports_.errors.size(), 1u);
    EXPECT_EQ(reports_.loads.size(), 1u);

    // The handle is stale now.
    D().web_set_listener(gone, &listener_);
    D().web_set_options(gone, {false, false});
    D().web_navigate(gone, L"about:blank");
    D().web_reload(gone);
    pump_for(100);
    EXPECT_EQ(reports_.loads.size(), 1u);
}

TEST_F(GtkWebView, AViewDestroyedMidLoadReportsNothing) {
    Port silent(true);
    D().web_navigate(view_, silent.url().c_str());
    // Gives the load time to reach the silent port before the view is destroyed.
    pump_for(200);
    D().destroy_child_view(view_);
    pump_for(400);
    EXPECT_TRUE(reports_.loads.empty());
}

TEST_F(GtkWebView, BadHandlesAreIgnored) {
    // A view kind that is not a web view, so the web entries must leave it alone.
    register_view_kind("plain", [] { return gtk_event_box_new(); });
    std::uintptr_t plain = D().create_child_view(window_, "plain", {0, 0, 10, 10});
    ASSERT_NE(plain, 0u);
    // A null handle, an arbitrary number and a real view of the wrong kind.
    for (std::uintptr_t h : {std::uintptr_t(0), std::uintptr_t(12345), plain}) {
        D().web_set_listener(h, &listener_);
        D().web_set_options(h, {false, false});
        D().web_navigate(h, L"about:blank");
        D().web_reload(h);
    }
    // A null address on a real web view must be ignored too.
    D().web_navigate(view_, nullptr);
    pump_for(200);
    EXPECT_TRUE(reports_.loads.empty());
    D().destroy_child_view(plain);
}

TEST_F(GtkWebView, WithoutAListenerTheViewStillOpensNoWindowAndShowsNoErrorPage) {
    // With no listener there are no reports, so the waits below read WebKit's own state.
    D().web_set_listener(view_, nullptr);
    std::wstring a = page("a.html", "<title>A</title>");
    D().web_navigate(view_, a.c_str());
    ASSERT_TRUE(pump_until([&] { return g_strcmp0(webkit_web_view_get_title(web()), "A") == 0; }));
    int windows = toplevel_count();
    EXPECT_EQ(eval("String(window.open('popup.html'))"), "null");
    EXPECT_EQ(toplevel_count(), windows);

    Port closed(false);
    D().web_navigate(view_, closed.url().c_str());
    // The empty page in place of the error page still has the failed address.
    ASSERT_TRUE(pump_until([&] {
        // Waits until the load has stopped with the view still on the loopback address.
        return !webkit_web_view_is_loading(web()) &&
               g_str_has_prefix(webkit_web_view_get_uri(web()), "http://127.0.0.1");
    }));
    pump_for(300);
    // Both title and text are empty: no error page was shown.
    EXPECT_EQ(eval("document.title + document.body.innerText"), "");
    EXPECT_TRUE(reports_.loads.empty() && reports_.new_windows.empty());
}

TEST_F(GtkWebView, EntriesCalledFromAnotherThreadRunOnGtksThread) {
    std::wstring a = page("a.html", "<title>A</title>");
    std::atomic<bool> done{false};
    std::thread worker([&] {
        D().web_set_listener(view_, &listener_);
        D().web_set_options(view_, {true, true});
        D().web_navigate(view_, a.c_str());
        done = true;
    });
    // The loop keeps running while the worker calls the entries. Then the load must be reported on
    // this thread, which runs the GTK loop.
    EXPECT_TRUE(pump_until([&] { return done.load(); }));
    worker.join();
    ASSERT_TRUE(pump_until([&] { return reports_.loads.size() == 1; }));
    EXPECT_EQ(reports_.loads[0], (Reports::Load{a, false}));
    EXPECT_EQ(reports_.load_thread, std::this_thread::get_id());
}

// --- On the screen ----------------------------------------------------------------------

TEST_F(GtkWebView, BrowserViewShowsItsPageAtItsRectangle) {
    // The view moves to 100,60 to 300,200 inside the window, 200 by 140.
    D().move_child_view(view_, {100, 60, 300, 200}, true);
    load(page("green.html", "<html><body style='margin:0;background:#20c040'></body></html>"));
    // The page is composited a moment after it loads.
    pump_for(800);

    std::string file = std::string(TV_TEST_OUT) + "/gtk_web_view.png";
    // The crop is the window's rectangle on the screen, so pixel x,y of the shot is window point
    // x,y when the window sits where it was asked.
    ASSERT_EQ(run_x({"import", "-window", "root", "-crop", "400x300+50+40", "+repage", file}), 0);
    GObjectPtr<GdkPixbuf> shot(gdk_pixbuf_new_from_file(file.c_str(), nullptr));
    ASSERT_TRUE(shot);
    // Reads the first three channels of the pixel as 0xRRGGBB.
    auto at = [&](int x, int y) {
        const guchar* p = gdk_pixbuf_get_pixels(shot.get()) +
                          y * gdk_pixbuf_get_rowstride(shot.get()) +
                          x * gdk_pixbuf_get_n_channels(shot.get());
        return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    };
    // 150,100 lies inside 100..300 by 60..200; 20,20 and 350,250 lie outside it.
    EXPECT_EQ(at(150, 100), 0x20C040u) << "the page inside the view's rectangle";
    EXPECT_EQ(at(20, 20), 0x000080u) << "the window's own pixels outside it";
    EXPECT_EQ(at(350, 250), 0x000080u);

    // An empty rectangle with visibility off hides the widget.
    D().move_child_view(view_, {0, 0, 0, 0}, false);
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(web())));
}

} // namespace
} // namespace tv::gtk::test
