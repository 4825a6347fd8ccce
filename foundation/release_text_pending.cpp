// least body until the real one lands: the system's release text.
extern const char tvx_release_text[] = "@(#) TALVEX-4GL Release 6.5 v1.5";
