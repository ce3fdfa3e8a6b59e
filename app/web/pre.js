// Runs inside the game's module: the saved progress in IndexedDB and the sound through Web Audio.

// The store's folder is filled from IndexedDB before the game starts.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('saved progress');
  FS.syncfs(true, function (error) {
    if (error) {
      console.error('game: the saved progress cannot be read (' + error + '); starting afresh');
    }
    removeRunDependency('saved progress');
  });
});

// Copies the store's folder to IndexedDB; a request while a copy runs makes one more copy after it.
Module.gameStore = {
  busy: false,
  again: false,
  copies: 0,
  sync: function () {
    var store = Module.gameStore;
    if (store.busy) {
      store.again = true;
      return;
    }
    store.busy = true;
    FS.syncfs(false, function (error) {
      store.busy = false;
      store.copies++;
      if (error) {
        console.error('game: the progress cannot be saved (' + error + ')');
      }
      if (store.again) {
        store.again = false;
        store.sync();
      }
    });
  },
  idle: function () { return !Module.gameStore.busy; }
};

// Buffers of mixed sound scheduled one after another on the audio context's clock.
Module.gameAudio = {
  context: null,
  next: 0,
  start: function () {
    var audio = Module.gameAudio;
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!audio.context && Context) {
      audio.context = new Context();
    }
    if (audio.context && audio.context.state !== 'running') {
      audio.context.resume();
    }
  },
  running: function () { return !!Module.gameAudio.context && Module.gameAudio.context.state === 'running'; },
  rate: function () { return Module.gameAudio.context.sampleRate; },
  queued: function () { return Math.max(0, Module.gameAudio.next - Module.gameAudio.context.currentTime); },
  queue: function (samples, frames) {
    var audio = Module.gameAudio;
    var context = audio.context;
    var buffer = context.createBuffer(2, frames, context.sampleRate);
    var left = buffer.getChannelData(0);
    var right = buffer.getChannelData(1);
    var base = samples >> 2;
    for (var i = 0; i < frames; ++i) {
      left[i] = HEAPF32[base + 2 * i];
      right[i] = HEAPF32[base + 2 * i + 1];
    }
    var source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(context.destination);
    var at = Math.max(audio.next, context.currentTime + 0.01);
    source.start(at);
    audio.next = at + frames / context.sampleRate;
  }
};
