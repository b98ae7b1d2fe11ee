// What the soundpack needs of the updater that keeps its folder current: the
// updater lives in a higher layer (it speaks HTTP), so the soundpack holds it
// through this interface and the composition root hands the real one in.
#pragma once

class soundpack_updater_port {
  public:
    virtual ~soundpack_updater_port() = default;
    // The local folder the updater writes ('/' is added when missing).
    virtual void set_local_soundpack_path(const char *path) = 0;
    // The web host, the remote folder ('/' is put in front when missing) and
    // the gzip manifest's file name.
    virtual void set_remote_host_parameters(const char *host, const char *remote_folder, const char *manifest) = 0;
    // Starts the background thread; the settings above are fixed from then on.
    virtual void start() = 0;
};
