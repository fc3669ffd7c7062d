Imports System
Imports System.Net

Module Program
    Sub Main()
        Using client As New WebClient()
            client.Proxy = New WebProxy("127.0.0.1", 12023)
            Console.WriteLine(client.DownloadString("https://ipinfo.io/json"))
        End Using
    End Sub
End Module
