// Clipboard reads and file choosers on the GTK main loop; callers off it wait for the answer.
#include "platform/gtk/gtk_desktop_services.h"

#include <gtk/gtk.h>

#include <future>
#include <optional>
#include <utility>

#include "common/callback_guard.h"
#include "common/unicode_text.h"
#include "platform/gtk/gobject_ptr.h"

namespace orvane {

namespace {

using TextPromise = std::promise<std::string>;

// The clipboard's text is read as the raw bytes of its UTF8_STRING target and repaired here:
// GTK's own text request refuses a selection with one invalid byte ("Error converting selection
// from UTF8_STRING") and hands over no text at all. Owners that offer no UTF8_STRING (old X
// clients with STRING or COMPOUND_TEXT only) still go through GTK's conversion.
GdkAtom utf8_target() { return gdk_atom_intern_static_string("UTF8_STRING"); }

// The repaired text of a UTF8_STRING answer, or none when the owner gave no such data.
std::optional<std::string> utf8_contents(GtkSelectionData* data) {
    // An owner may answer with data of another type (xclip hands its image to any target).
    if (data == nullptr || gtk_selection_data_get_length(data) < 0 ||
        gtk_selection_data_get_data_type(data) != utf8_target()) {
        return std::nullopt;
    }
    const guchar* bytes = gtk_selection_data_get_data(data);
    const auto length = static_cast<std::size_t>(gtk_selection_data_get_length(data));
    if (bytes == nullptr) return std::string();
    return utf8_lossy(std::string_view(reinterpret_cast<const char*>(bytes), length));
}

void on_clipboard_text(GtkClipboard*, const gchar* text, gpointer data) {
    std::unique_ptr<std::shared_ptr<TextPromise>> promise(
        static_cast<std::shared_ptr<TextPromise>*>(data));
    // GTK hands over no text for an empty clipboard or one holding an image.
    (*promise)->set_value(text != nullptr ? utf8_lossy(text) : std::string());
}

void on_clipboard_utf8(GtkClipboard* clipboard, GtkSelectionData* selection, gpointer data) {
    if (auto text = utf8_contents(selection)) {
        std::unique_ptr<std::shared_ptr<TextPromise>> promise(
            static_cast<std::shared_ptr<TextPromise>*>(data));
        (*promise)->set_value(std::move(*text));
        return;
    }
    gtk_clipboard_request_text(clipboard, on_clipboard_text, data);  // hands the promise on
}

}  // namespace

GtkClipboardReader::GtkClipboardReader(std::shared_ptr<MainQueue> queue,
                                       std::chrono::milliseconds timeout)
    : m_queue(std::move(queue)), m_timeout(timeout) {}

Result<std::string> GtkClipboardReader::read_text() {
    if (m_queue->on_owner_thread()) {
        // On the main thread GTK waits in a loop of its own.
        GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
        GtkSelectionData* selection = gtk_clipboard_wait_for_contents(clipboard, utf8_target());
        std::optional<std::string> text = utf8_contents(selection);
        if (selection != nullptr) gtk_selection_data_free(selection);
        if (text) return std::move(*text);
        GCharPtr converted(gtk_clipboard_wait_for_text(clipboard));
        return converted ? utf8_lossy(converted.get()) : std::string();
    }
    auto promise = std::make_shared<TextPromise>();
    std::future<std::string> answer = promise->get_future();
    const bool posted = m_queue->post([promise] {
        gtk_clipboard_request_contents(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), utf8_target(),
                                       on_clipboard_utf8,
                                       new std::shared_ptr<TextPromise>(promise));
    });
    if (!posted) return fail("shell stopped");
    if (answer.wait_for(m_timeout) != std::future_status::ready) {
        return fail("the clipboard's owner did not answer");
    }
    try {
        return answer.get();
    } catch (const std::future_error&) {
        return fail("shell stopped");  // the request was dropped unrun
    }
}

namespace {

using ChoicePromise = std::promise<std::optional<ChosenFile>>;

struct PendingChooser {
    std::shared_ptr<ChoicePromise> promise;
    bool answered = false;
    void answer(std::optional<ChosenFile> choice) {
        if (answered) return;
        answered = true;
        promise->set_value(std::move(choice));
    }
};

std::optional<ChosenFile> chosen_file(GtkFileChooser* chooser) {
    GObjectPtr<GFile> file(gtk_file_chooser_get_file(chooser));
    if (!file) return std::nullopt;
    ChosenFile choice;
    GCharPtr uri(g_file_get_uri(file.get()));
    if (uri) choice.uri = uri.get();
    // Locations that are not files on this machine have no local path.
    GCharPtr path(g_file_get_path(file.get()));
    if (path) choice.path = std::string(path.get());
    return choice;
}

}  // namespace

GtkFileDialogs::GtkFileDialogs(std::shared_ptr<MainQueue> queue, ParentLookup parent)
    : m_queue(std::move(queue)), m_parent(std::move(parent)) {}

Result<std::optional<ChosenFile>> GtkFileDialogs::save_file(const FileDialogRequest& request) {
    return ask(Kind::save, request);
}

Result<std::optional<ChosenFile>> GtkFileDialogs::open_file(const FileDialogRequest& request) {
    return ask(Kind::open, request);
}

Result<std::optional<ChosenFile>> GtkFileDialogs::ask(Kind kind, const FileDialogRequest& request) {
    if (m_queue->on_owner_thread()) return fail("a file dialog cannot wait on the main thread");
    auto promise = std::make_shared<ChoicePromise>();
    auto answer = promise->get_future();
    const bool posted = m_queue->post([this, kind, request, promise] {
        GtkWindow* parent = m_parent ? m_parent(request.parent_label) : nullptr;
        const bool saving = kind == Kind::save;
        const std::string title = !request.title.empty()
                                      ? request.title
                                      : g_dgettext("gtk30", saving ? "Save File" : "Open File");
        GtkWidget* dialog = gtk_file_chooser_dialog_new(
            title.c_str(), parent,
            saving ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
            g_dgettext("gtk30", "_Cancel"), GTK_RESPONSE_CANCEL,
            g_dgettext("gtk30", saving ? "_Save" : "_Open"), GTK_RESPONSE_ACCEPT, nullptr);
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        gtk_window_set_modal(GTK_WINDOW(dialog), parent != nullptr);
        // Our windows float above the others; the dialog must not open underneath them.
        gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
        gtk_file_chooser_set_local_only(chooser, FALSE);
        if (!request.extension.empty()) {
            GtkFileFilter* filter = gtk_file_filter_new();
            gtk_file_filter_set_name(filter, request.filter_name.c_str());
            gtk_file_filter_add_pattern(filter, ("*." + request.extension).c_str());
            gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
        }
        if (saving) {
            gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
            if (!request.default_name.empty()) {
                gtk_file_chooser_set_current_name(chooser, request.default_name.c_str());
            }
        }
        auto* pending = new PendingChooser{promise};
        auto on_response = +[](GtkDialog* self, int response, gpointer data) {
            guard_callback([&] {
                auto* pending = static_cast<PendingChooser*>(data);
                pending->answer(response == GTK_RESPONSE_ACCEPT
                                    ? chosen_file(GTK_FILE_CHOOSER(self))
                                    : std::nullopt);
            });
            gtk_widget_destroy(GTK_WIDGET(self));
        };
        // A dialog that goes away unanswered (its parent closed) counts as cancelled.
        auto on_gone = +[](gpointer data, GClosure*) {
            auto* pending = static_cast<PendingChooser*>(data);
            guard_callback([pending] { pending->answer(std::nullopt); });
            delete pending;
        };
        g_signal_connect_data(dialog, "response", G_CALLBACK(on_response), pending, on_gone,
                              static_cast<GConnectFlags>(0));
        gtk_widget_show(dialog);
        gtk_window_present(GTK_WINDOW(dialog));
    });
    if (!posted) return fail("shell stopped");
    try {
        return answer.get();
    } catch (const std::future_error&) {
        return fail("shell stopped");
    }
}

}  // namespace orvane
