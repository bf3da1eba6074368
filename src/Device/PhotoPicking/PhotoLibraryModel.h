#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QUrl>

namespace brelic {

// One image of the photo library.
struct LibraryPhoto {
    QString path; // absolute
    qint64 modifiedMs = 0;

    bool operator==(const LibraryPhoto &) const = default;
};

namespace PhotoPicking {

// The most photos one pick may hand over.
inline constexpr int kMaxPicks = 100;

// The folder the photo library shows. The composition root sets the app's
// Pictures folder once; empty (the default) means the user's Pictures folder.
void setLibraryFolder(const QString &folder);
QString libraryFolder();

// The image files directly inside `folder` (by name: JPEG, PNG, HEIC/HEIF,
// WebP, GIF, BMP, TIFF; hidden files left out), newest first, files of the
// same time by name. Touches the disk: call it off the GUI thread.
QList<LibraryPhoto> listLibrary(const QString &folder);

} // namespace PhotoPicking

// The photo library as a picker shows it: the library folder's images, newest
// first, and what the person has chosen of them, in the order chosen. With
// `multiple` off at most one photo is chosen (choosing another replaces it);
// with it on, up to `maximum`. The folder is listed off the GUI thread.
class PhotoLibraryModel : public QAbstractListModel {
    Q_OBJECT
    // Empty: PhotoPicking::libraryFolder().
    Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY folderChanged)
    Q_PROPERTY(QString shownFolder READ shownFolder NOTIFY folderChanged)
    Q_PROPERTY(bool multiple READ multiple WRITE setMultiple NOTIFY multipleChanged)
    Q_PROPERTY(int maximum READ maximum CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int chosenCount READ chosenCount NOTIFY chosenChanged)
    Q_PROPERTY(bool full READ full NOTIFY chosenChanged)

public:
    enum Role {
        UrlRole = Qt::UserRole + 1,
        PathRole,
        NameRole,
        // 1, 2, 3, ... in the order chosen; 0 while not chosen.
        OrderRole,
    };
    Q_ENUM(Role)

    explicit PhotoLibraryModel(QObject *parent = nullptr);
    ~PhotoLibraryModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString folder() const { return m_folder; }
    void setFolder(const QString &folder);
    // The folder listed: `folder`, else the library folder.
    QString shownFolder() const;
    bool multiple() const { return m_multiple; }
    // Turning `multiple` off keeps only the first photo chosen.
    void setMultiple(bool multiple);
    int maximum() const { return PhotoPicking::kMaxPicks; }
    bool loading() const { return m_loading; }
    int count() const { return int(m_photos.size()); }
    int chosenCount() const { return int(m_chosen.size()); }
    bool full() const { return m_multiple && chosenCount() >= maximum(); }

    // Empties the model and the choice, then lists the folder again.
    Q_INVOKABLE void reload();
    // Chooses the row, or un-chooses it when it is chosen (the later ones move
    // up one place). True when the row is chosen afterwards. Choosing one more
    // than `maximum` changes nothing and emits `refused`.
    Q_INVOKABLE bool toggle(int row);
    Q_INVOKABLE void clearChoice();
    // 1-based place of the row in the choice; 0 when not chosen.
    Q_INVOKABLE int orderOf(int row) const;
    // The chosen photos' file URLs, in the order chosen.
    Q_INVOKABLE QList<QUrl> chosenUrls() const;

signals:
    void folderChanged();
    void multipleChanged();
    void loadingChanged();
    void countChanged();
    void chosenChanged();
    // A listing has been applied (the model holds the folder's images).
    void loaded();
    // A photo could not be chosen because the choice is full.
    void refused();

private:
    void apply(QList<LibraryPhoto> photos);
    void setLoading(bool loading);
    void renumberFrom(int fromPlace);

    QString m_folder;
    bool m_multiple = false;
    bool m_loading = false;
    QList<LibraryPhoto> m_photos;
    QList<int> m_chosen; // rows, in the order chosen
    quint64 m_generation = 0; // the listing whose result counts
};

} // namespace brelic
