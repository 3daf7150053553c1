# The program behind TFTPServer. Usage: tftp_server.pl folder ready-port
use strict;
use warnings;
use autodie;

use IO::Socket::INET;
use Net::TFTPd;

my ($folder, $ready_port) = @ARGV;
chdir $folder;

# A plain 0 would stand for the standard port, not for a free one.
my $server = Net::TFTPd->new(RootDir => "files", Writable => 1, LocalAddr => "127.0.0.1", LocalPort => "00")
  or die Net::TFTPd->error;
open my $port_file, ">", "udp_port";
print $port_file $server->server->sockport;
close $port_file;
my $ready = IO::Socket::INET->new(LocalAddr => "127.0.0.1:$ready_port", Listen => 8, ReuseAddr => 1) or die $@;

while (1) {
  my $request = $server->waitRQ or next;
  $request->processRQ or warn Net::TFTPd->error;
}
