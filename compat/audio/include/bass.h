#pragma once
// Stand-in for the subset of the audio library that the engine calls, over one SDL2 audio
// device (44.1 kHz stereo) and libvorbisfile. Only mono or stereo OGG Vorbis data handed over
// in memory is understood, at any rate (resampled linearly). Samples are kept as 16-bit
// frames, as the platform library keeps them by default. Same names, types and meanings as
// the platform library; written by us.
//
// Threads: every call may be made from any one thread at a time; the device's mixer callback
// is the only other thread and is kept out by the stand-in's own lock. A call waits for the
// lock at most as long as one mixing block takes; loading decodes outside it.
//
// Before BASS_Init succeeds, and after BASS_Free, every call fails quietly (FALSE, 0 or -1),
// except the global volumes of BASS_SetConfig and BASS_GetConfig, which are the library's
// settings and are kept whether or not a device is open (10000 until set).
// Handles are never 0 and are not reused while the library stays initialised.

#include <cstdint>

typedef uint32_t DWORD;
typedef uint64_t QWORD;
typedef int BOOL;
struct HWND__;
typedef HWND__* HWND;
#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

typedef DWORD HSAMPLE;  // a loaded sample (decoded whole at load)
typedef DWORD HCHANNEL; // one playback channel of a sample
typedef DWORD HSTREAM;  // a stream decoded while it plays; it is its own channel
typedef DWORD HMUSIC;   // module music; nothing loads it here
typedef DWORD HPLUGIN;

// Config options (BASS_SetConfig / BASS_GetConfig): global volumes 0 (silent) to 10000 (full),
// kept across BASS_Init and BASS_Free.
#define BASS_CONFIG_GVOL_SAMPLE 4 // every sample channel
#define BASS_CONFIG_GVOL_STREAM 5 // every stream
#define BASS_CONFIG_GVOL_MUSIC 6  // every module music

// Sample and channel flags.
#define BASS_SAMPLE_LOOP 4
#define BASS_SAMPLE_OVER_VOL 0x10000  // take over the quietest channel (treated as OVER_POS)
#define BASS_SAMPLE_OVER_POS 0x20000  // take over the channel that has played longest
#define BASS_SAMPLE_OVER_DIST 0x30000 // take over the farthest channel (treated as OVER_POS)
#define BASS_STREAM_PRESCAN 0x20000   // scan the whole stream at creation (always done here)

// BASS_Init devices.
#define BASS_DEVICE_DEFAULT -1
#define BASS_DEVICE_NOSOUND 0 // no output: only bass_test.h mixes
#define BASS_DEVICE_FIRST 1   // the SDL audio device

// BASS_ChannelIsActive answers.
#define BASS_ACTIVE_STOPPED 0
#define BASS_ACTIVE_PLAYING 1
#define BASS_ACTIVE_STALLED 2
#define BASS_ACTIVE_PAUSED 3

// Channel attributes.
#define BASS_ATTRIB_VOL 2 // channel volume, 0 (silent) to 1 (full); above 1 amplifies

// BASS_CHANNELINFO::ctype
#define BASS_CTYPE_SAMPLE 1
#define BASS_CTYPE_STREAM_OGG 0x10002

struct BASS_CHANNELINFO {
    DWORD freq;  // the data's sample rate in Hz
    DWORD chans; // the data's channel count (1 or 2)
    DWORD flags; // BASS_SAMPLE_LOOP and the load flags
    DWORD ctype;
    DWORD origres; // 0: not known
    HPLUGIN plugin;
    HSAMPLE sample;       // the sample of a sample channel, else 0
    const char* filename; // null: from memory
};

// device: 1 (or -1) opens the SDL audio device, 0 opens none. With SDL_AUDIODRIVER=dummy no
// device is opened either, so that tests mix by hand (bass_test.h). freq must be 44100.
// win and dsguid are accepted and not used. FALSE when already initialised or the device
// cannot be opened.
BOOL BASS_Init(int device, DWORD freq, DWORD flags, HWND win, const void* dsguid);
// Frees every sample and stream (the callers' memory blocks stay theirs) and closes the device.
BOOL BASS_Free();
// Resume / pause the whole output. Channel states are untouched: a channel played while the
// output is paused reports playing and is heard once the output is started.
BOOL BASS_Start();
BOOL BASS_Pause();
// Answers the new value, or (DWORD)-1 for an unknown option or a value above 10000.
DWORD BASS_SetConfig(DWORD option, DWORD value);
// Answers the value, or (DWORD)-1.
DWORD BASS_GetConfig(DWORD option);

// mem must be TRUE: file points at the caller's bytes, which are decoded whole and not kept.
// max: the most channels that may play at once (1 to 65535). flags: BASS_SAMPLE_LOOP and one
// BASS_SAMPLE_OVER_* (without one, BASS_SampleGetChannel fails while every channel is busy).
HSAMPLE BASS_SampleLoad(BOOL mem, const void* file, QWORD offset, DWORD length, DWORD max, DWORD flags);
BOOL BASS_SampleFree(HSAMPLE handle);
// A stopped channel of the sample, a new one while fewer than max exist, or (with an override
// flag) the channel that has played longest, stopped. The channel handed out starts from the
// sample's defaults: at the start, stopped, volume 1, the sample's flags, no slide.
// onlynew: never hand out an existing stopped channel.
HCHANNEL BASS_SampleGetChannel(HSAMPLE handle, BOOL onlynew);

// mem must be TRUE: the stream plays from the caller's length bytes at file + offset, which
// must stay unchanged and alive until BASS_StreamFree (or BASS_Free) has returned.
HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags);
BOOL BASS_StreamFree(HSTREAM handle);
BOOL BASS_MusicFree(HMUSIC handle);

// restart FALSE: a playing channel goes on, a paused one resumes, a stopped stream starts
// where it was stopped; a stopped sample channel, and any channel that played to its end,
// start from the beginning. restart TRUE: from the beginning in every case.
BOOL BASS_ChannelPlay(DWORD handle, BOOL restart);
// FALSE when the channel is not playing.
BOOL BASS_ChannelPause(DWORD handle);
BOOL BASS_ChannelStop(DWORD handle);
DWORD BASS_ChannelIsActive(DWORD handle);
BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info);
// Sets the flags selected by mask (only BASS_SAMPLE_LOOP can change); answers the new flags,
// or (DWORD)-1.
DWORD BASS_ChannelFlags(DWORD handle, DWORD flags, DWORD mask);
// BASS_ATTRIB_VOL only; a value below 0 is refused. Ends a slide of the attribute.
BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value);
// Slides BASS_ATTRIB_VOL linearly to value over time milliseconds of mixed output (0: at
// once). value -1 slides to 0 and then stops the channel. Works on channels in any state.
BOOL BASS_ChannelSlideAttribute(DWORD handle, DWORD attrib, float value, DWORD time);
