// libnotify notifications on a worker thread, and non-blocking GTK message boxes.
#include "platform/gtk/gtk_services.h"

#include <gtk/gtk.h>
#include <libnotify/notify.h>

#include <utility>
#include <vector>

#include "common/callback_guard.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/gtk_desktop.h"
#include "platform/gtk/gtk_window.h"

namespace orvane {

// Delivers desktop notifications and asks questions in message boxes, reporting each outcome
// through a callback instead of blocking the caller. Notifications pass through a mutex-guarded
// queue to one worker thread, which talks to libnotify and calls back from that thread. Message
// boxes stay on the GTK thread: the dialog's response signal carries the answer, and a small heap
// record tied to that signal makes sure the callback is answered once, even if the dialog vanishes
// first.
GtkNotifications::GtkNotifications(std::string application_name)
    : m_application_name(std::move(application_name)) {}

GtkNotifications::~GtkNotifications() {
    {
        // The flag is set under the mutex so the worker cannot miss it between testing its
        // condition and going to sleep. The lock is released before the join because the worker
        // needs it to wake, and the join waits out a delivery in progress.
        std::lock_guard<std::mutex> guard(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable()) m_worker.join();
}

void GtkNotifications::show(const Notification& notification, std::function<void(Status)> done) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_stopping) {
        if (done) done(fail("notifications stopped"));
        return;
    }
    // The thread starts with the first notification. Starting it under the mutex keeps two callers
    // from each creating one.
    if (!m_worker.joinable()) m_worker = std::thread([this] { work(); });
    m_queue.emplace_back(notification, std::move(done));
    m_wake.notify_one();
}

void GtkNotifications::work() {
    // Tried once per worker: after a failure, each notification it takes up is answered with an
    // error.
    bool ready = notify_init(m_application_name.c_str());
    for (;;) {
        std::pair<Notification, std::function<void(Status)>> next;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            // Pending notifications are dropped at shutdown, each told so.
            if (m_stopping) {
                for (auto& [n, done] : m_queue) {
                    if (done) done(fail("notifications stopped"));
                }
                m_queue.clear();
                break;
            }
            // Taken out under the lock but delivered after it is released, so a slow notification
            // server does not block callers of show.
            next = std::move(m_queue.front());
            m_queue.pop_front();
        }
        Status shown;
        if (!ready) {
            shown = fail("notification service unavailable");
        } else {
            // Servers may read the body as markup: escape it so the text shows as written.
            GCharPtr body(g_markup_escape_text(next.first.body.c_str(), -1));
            GObjectPtr<NotifyNotification> item(
                notify_notification_new(next.first.title.c_str(), body.get(), nullptr));
            GError* raw_error = nullptr;
            // On failure GLib allocates the error and leaves it to the caller, so GErrorPtr takes
            // it over.
            if (!notify_notification_show(item.get(), &raw_error)) {
                GErrorPtr error(raw_error);
                shown = fail(std::string("show notification: ") +
                             (error ? error->message : "unknown error"));
            }
        }
        // Runs on the worker thread without the lock; the next delivery waits until it returns.
        if (next.second) next.second(shown);
    }
    if (ready) notify_uninit();
}

namespace {

struct Button {
    const char* label;  // with its mnemonic, as GTK's translations spell it
    int response;
};

// Owned by the dialog's signal connection. An empty answer means the caller has already been told.
struct PendingBox {
    std::function<void(Result<std::string>)> answer;
    MessageButtons buttons;
};

// Dismissing a box counts as its most cautious button: Escape on a YesNo box gives "No", on
// YesNoCancel "Cancel".
const char* answer_for(int response, MessageButtons buttons) {
    switch (response) {
        case GTK_RESPONSE_OK:
            return "Ok";
        case GTK_RESPONSE_YES:
            return "Yes";
        case GTK_RESPONSE_NO:
            return "No";
        case GTK_RESPONSE_CANCEL:
            return "Cancel";
        default:  // closed by the window manager or Escape
            if (buttons == MessageButtons::Ok) return "Ok";
            if (buttons == MessageButtons::YesNo) return "No";
            return "Cancel";
    }
}

}  // namespace

// Returns while the box is still open. It calls GTK directly, so it belongs on the main thread.
void GtkMessageDialogs::ask(const MessageBox& box,
                            std::function<void(Result<std::string>)> answer) {
    GtkMessageType type = box.kind == MessageKind::Error     ? GTK_MESSAGE_ERROR
                          : box.kind == MessageKind::Warning ? GTK_MESSAGE_WARNING
                                                             : GTK_MESSAGE_INFO;
    GtkWindow* parent = nullptr;
    // An unknown label, or a window without a view, leaves the box without a parent.
    if (auto window = std::dynamic_pointer_cast<GtkWebWindow>(m_desktop.window(box.parent_label))) {
        if (window->web_view() != nullptr) {
            parent = GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(window->web_view())));
        }
    }
    // The message goes in as an argument of "%s", never as a format string.
    GtkWidget* dialog = gtk_message_dialog_new(
        parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        type, GTK_BUTTONS_NONE, "%s", box.message.c_str());
    if (!box.title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), box.title.c_str());
    // Our windows float above the others; the box must not open underneath them.
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    std::vector<Button> buttons;
    switch (box.buttons) {
        case MessageButtons::Ok:
            buttons = {{"_OK", GTK_RESPONSE_OK}};
            break;
        case MessageButtons::OkCancel:
            buttons = {{"_Cancel", GTK_RESPONSE_CANCEL}, {"_OK", GTK_RESPONSE_OK}};
            break;
        case MessageButtons::YesNo:
            buttons = {{"_No", GTK_RESPONSE_NO}, {"_Yes", GTK_RESPONSE_YES}};
            break;
        case MessageButtons::YesNoCancel:
            buttons = {{"_Cancel", GTK_RESPONSE_CANCEL},
                       {"_No", GTK_RESPONSE_NO},
                       {"_Yes", GTK_RESPONSE_YES}};
            break;
    }
    for (const Button& button : buttons) {
        // GTK's own translations of its button words, in the desktop's language.
        gtk_dialog_add_button(GTK_DIALOG(dialog), g_dgettext("gtk30", button.label),
                              button.response);
    }
    // The affirmative button is listed last in each case above, so Enter picks "_OK" or "_Yes".
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), buttons.back().response);
    auto* pending = new PendingBox{std::move(answer), box.buttons};
    auto on_response = +[](GtkDialog* self, int response, gpointer data) {
        auto* pending = static_cast<PendingBox*>(data);
        // Emptied before the call, so on_gone finds nothing left to answer when the dialog is
        // destroyed below.
        if (auto answer = std::exchange(pending->answer, nullptr)) {
            guard_callback([&] { answer(std::string(answer_for(response, pending->buttons))); });
        }
        // Destroying the dialog drops its signal connection, which leads to on_gone freeing the
        // record.
        gtk_widget_destroy(GTK_WIDGET(self));
    };
    // Runs when the box goes away, also when its parent took it along without an answer.
    auto on_gone = +[](gpointer data, GClosure*) {
        auto* pending = static_cast<PendingBox*>(data);
        // Still set only if no response came; GTK_RESPONSE_NONE then takes the default branch of
        // answer_for.
        if (pending->answer) {
            guard_callback([pending] {
                pending->answer(std::string(answer_for(GTK_RESPONSE_NONE, pending->buttons)));
            });
        }
        delete pending;
    };
    g_signal_connect_data(dialog, "response", G_CALLBACK(on_response), pending, on_gone,
                          static_cast<GConnectFlags>(0));
    // Shown without gtk_dialog_run, so no nested main loop starts here.
    gtk_widget_show(dialog);
}

}  // namespace orvane
