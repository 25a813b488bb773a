// Where the page reads replays: the public address of the bucket "velmoragame" (its objects are
// "replays/<identifier>.json"). A deployment that serves the bucket elsewhere edits this one line.
window.VELMORA_REPLAY_CONFIG = {
  storeBase: 'store/velmoragame/',
};
