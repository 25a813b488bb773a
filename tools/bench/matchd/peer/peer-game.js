// The smallest two-player turn game: in each turn the player in turn makes one play, which is kept
// in the game's state and ends the turn, so a turn is one message, as an end-turn request is.
const PeerGame = {
  name: 'velmora-peer',
  setup: () => ({ plays: [] }),
  moves: {
    play: ({ G, playerID, events }, turn) => {
      G.plays.push({ playerID, turn });
      events.endTurn();
    },
  },
};

module.exports = { PeerGame };
