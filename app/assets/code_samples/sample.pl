use strict;
use warnings;
use LWP::UserAgent;

my $ua = LWP::UserAgent->new;
$ua->proxy(['http', 'https'], 'http://127.0.0.1:12023');

my $response = $ua->get('https://ipinfo.io/json');
die $response->status_line, "\n" unless $response->is_success;
print $response->decoded_content, "\n";
