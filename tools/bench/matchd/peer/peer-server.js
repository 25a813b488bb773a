// The peer's turn server, in memory (nothing survives a restart), in a process of its own as
// velmora-matchd is. Prints "listening" once the port is open.
const { Server, Origins } = require('boardgame.io/server');
const { PeerGame } = require('./peer-game');

const port = Number(process.argv[2]);
const server = Server({ games: [PeerGame], origins: [Origins.LOCALHOST] });
server.run({ port, callback: () => console.log('listening') });
process.on('SIGTERM', () => process.exit(0));
