// The smallest two-player turn game: in each turn the player in turn makes one play, which is kept
// in the game's state, and then ends the turn.
const PeerGame = {
  name: 'velmora-peer',
  setup: () => ({ plays: [] }),
  moves: {
    play: ({ G, playerID }, turn) => {
      G.plays.push({ playerID, turn });
    },
  },
};

module.exports = { PeerGame };
