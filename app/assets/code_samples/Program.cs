using System;
using System.Net;

class Program
{
    static void Main()
    {
        using (var client = new WebClient())
        {
            client.Proxy = new WebProxy("127.0.0.1", 12023);
            Console.WriteLine(client.DownloadString("https://ipinfo.io/json"));
        }
    }
}
